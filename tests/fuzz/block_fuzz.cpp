// The block parse on arbitrary pieces of a file: every scan against the plain byte-at-a-time
// parse, and the table's invariants checked on their own, in every wrap mode, for middle and
// last pieces, in blocks of several sizes, read as code page 437 and as UTF-8; and the count of
// lines without cells against the parse.
//
// Input: one byte of choices, then the piece.
//   bits 0-1  wrap mode (3 counts as word wrap)
//   bit  2    the piece is the file's last
//   bits 3-5  screen width, from kWidths
//   bits 6-7  block size, from kSizes
// The piece is cut to half the block size, as the file memory's read buffer cuts it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/program_state.h"
#include "filemem/block_fill.h"
#include "filemem/parse/line_count.h"
#include "filemem/reference_parser.h"
#include "fuzz/block_harness.h"
#include "pc/cp437.h"

namespace {

constexpr int kWidths[] = {80, 80, 80, 1, 2, 6, 8, 79};
constexpr CellScan kScans[] = {CellScan::Best, CellScan::Avx2, CellScan::Sse2, CellScan::Word};

[[noreturn]] void Fail(const char* what, unsigned a = 0, unsigned b = 0) {
    std::fprintf(stderr, "block_fuzz: %s (%u, %u)\n", what, a, b);
    std::abort();
}

void Check(bool ok, const char* what, unsigned a = 0, unsigned b = 0) {
    if (!ok) Fail(what, a, b);
}

// A control character, '@' for NUL, or read as UTF-8 the square of a character the code page
// lacks.
bool IsControlCell(uint8_t ch, bool utf8) {
    return ch < 0x20 || ch == 0x40 || (utf8 && ch == pc::CP437_REPLACEMENT);
}

// What every parse must leave, whatever the bytes: the tables cut dat into lines that follow
// each other without gaps, inside dat, and at least one byte of the piece is taken, or the
// file memory would read the same bytes again for ever.
void CheckTables(TBlock* b, uint16_t n, bool last, int wrap, int width, bool utf8) {
    Check(b->nlines >= 1 && b->nlines <= b->maxlines, "nlines out of range", b->nlines,
          b->maxlines);
    Check(b->used >= 1 && b->used <= n, "used out of range", b->used, n);
    Check(b->fofs[0] == 0, "first line does not start at 0", b->fofs[0]);
    for (uint32_t k = 0; k < b->nlines; ++k) {
        const uint32_t start = b->fofs[k], len = b->zlen[k];
        Check(start % 2 == 0 && len % 2 == 0, "odd offset or length", start, len);
        Check(start + len <= b->size, "line runs past dat", start, len);
        if (k + 1 < b->nlines) {
            Check(b->fofs[k + 1] >= start, "line starts decrease", k, b->fofs[k + 1]);
            Check(len == b->fofs[k + 1] - start, "length is not the distance to the next line", k,
                  len);
        }
        for (uint32_t q = start; q < start + len; q += 2) {
            const uint8_t ch = b->dat[q], attr = b->dat[q + 1];
            Check(attr == TEXT_ATTR || attr == CTRL_ATTR, "unknown attribute", q, attr);
            if (attr == CTRL_ATTR) Check(IsControlCell(ch, utf8), "control colour on text", q, ch);
        }
        // With room left in the table, no line may stay wider than the screen.
        if (wrap != 0 && b->nlines < b->maxlines)
            Check(len <= 2u * static_cast<unsigned>(width), "wrapped line too wide", k, len);
        const LineRef ref = line(b, k);
        Check(ref.len == static_cast<int32_t>(len), "line() length", k, len);
        Check(len ? ref.text == b->dat + start : ref.text == nullptr, "line() pointer", k);
    }
    for (uint32_t k : {uint32_t{b->nlines}, uint32_t{b->nlines} + 1u, 0xFFFFFFFFu}) {
        const LineRef ref = line(b, k);
        Check(ref.len == 0 && ref.text == nullptr, "missing line not empty", k);
    }
    (void)last;
}

void CheckSame(const ReferenceBlock& want, const TBlock* got, unsigned scan) {
    Check(got->nlines == want.fofs.size(), "nlines differs from the plain parse", scan,
          got->nlines);
    Check(got->used == want.used, "used differs from the plain parse", scan, got->used);
    for (size_t k = 0; k < want.fofs.size(); ++k) {
        Check(got->fofs[k] == want.fofs[k], "fofs differs", scan, static_cast<unsigned>(k));
        Check(got->zlen[k] == want.zlen[k], "zlen differs", scan, static_cast<unsigned>(k));
    }
    Check(std::memcmp(got->dat, want.dat.data(), want.dat.size()) == 0, "cells differ", scan);
}

// A piece that leaves every cell of dat in the control colour and the tables full of lines,
// so that whatever the next parse fails to replace shows.
const std::vector<uint8_t>& DirtyPiece() {
    static std::vector<uint8_t> piece = [] {
        std::vector<uint8_t> p(blockfuzz::kSizes[std::size(blockfuzz::kSizes) - 1] / 2);
        for (size_t q = 0; q < p.size(); ++q) p[q] = q % 3 == 2 ? '\n' : 0x01;
        return p;
    }();
    return piece;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t choice = data[0];
    const auto [wrap, last] = blockfuzz::ReadPieceEnd(choice);
    const int width = kWidths[(choice >> 3) & 7];
    TBlock* b = blockfuzz::Block(choice >> 6);
    std::vector<uint8_t> piece = blockfuzz::Piece(data + 1, size - 1, b);
    const size_t n = piece.size();

    const std::vector<uint8_t>& dirty = DirtyPiece();
    const auto dirtyn = static_cast<uint16_t>(std::min<size_t>(dirty.size(), b->size / 2u));

    if (n == 0) {
        FillBlock(b, 1, dirty.data(), dirtyn, false, 0, 80, CellScan::Word);
        const TBlock before = *b;
        uint8_t none = 'x';
        init(b, 9, &none, 0, last, wrap);
        Check(b->nlines == before.nlines && b->used == before.used && b->blockno == 1,
              "an empty piece changed the block");
        return 0;
    }

    for (const TextEncoding encoding : {TextEncoding::Cp437, TextEncoding::Utf8}) {
        const bool utf8 = encoding == TextEncoding::Utf8;
        ReferenceBlock want;
        bool plain = true;
        try {
            want = ReferenceParse(b->size, piece, last, wrap, width, utf8);
        } catch (const char*) {
            plain = false;  // the plain parse found the table overrun; the real one must not fail
        }
        for (CellScan scan : kScans) {
            if (!CellScanAvailable(scan)) continue;
            FillBlock(b, 1, dirty.data(), dirtyn, false, 0, 80, CellScan::Word);
            FillBlock(b, 7, piece.data(), static_cast<uint16_t>(n), last, wrap, width, scan,
                      encoding);
            Check(b->blockno == 7, "blockno not taken");
            CheckTables(b, static_cast<uint16_t>(n), last, wrap, width, utf8);
            if (plain) CheckSame(want, b, static_cast<unsigned>(scan));
        }
        // The program's own entry, at the screen's width.
        if (width == SCREEN_GEOMETRY.cols) {
            FillBlock(b, 1, dirty.data(), dirtyn, false, 0, 80, CellScan::Word);
            init(b, 7, piece.data(), static_cast<uint16_t>(n), last, wrap, encoding);
            CheckTables(b, static_cast<uint16_t>(n), last, wrap, width, utf8);
            if (plain) CheckSame(want, b, 99);
        }
        // The count without cells that End of Text makes of the blocks it passes over; read as
        // UTF-8 it may decline more.
        if (wrap == 0) {
            const bool hastab = std::find(piece.begin(), piece.end(), '\t') != piece.end();
            for (CellScan scan : kScans) {
                if (!CellScanAvailable(scan)) continue;
                LineCount count{};
                if (!CountLines(b->size, piece.data(), static_cast<uint16_t>(n), last, &count, scan,
                                utf8)) {
                    Check(hastab || utf8, "no count for a piece without a tab",
                          static_cast<unsigned>(scan));
                    continue;
                }
                FillBlock(b, 7, piece.data(), static_cast<uint16_t>(n), last, 0, 80, scan,
                          encoding);
                Check(count.nlines == b->nlines, "counted lines differ from the parse",
                      count.nlines, b->nlines);
                Check(count.used == b->used, "counted bytes used differ from the parse", count.used,
                      b->used);
            }
        }
    }
    return 0;
}
