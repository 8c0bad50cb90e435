// A pager's input through the block parse, on arbitrary pieces: the parse that reads colour
// escapes and overstrikes against the plain byte-at-a-time one, in every wrap mode, for middle
// and last pieces, in blocks of several sizes, read as code page 437 and as UTF-8. Whatever
// the bytes (sequences cut short, hundreds of parameters, values past 65,535, other kinds of
// escapes) the parse must end, stay inside dat and give what the plain one gives.
//
// Input: one byte of choices, then the piece.
//   bits 0-1  wrap mode (3 counts as word wrap)
//   bit  2    the piece is the file's last
//   bit  3    read as UTF-8
//   bits 4-5  screen width, from kWidths
//   bits 6-7  block size, from kSizes
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "filemem/block_fill.h"
#include "filemem/parse/sgr_colours.h"
#include "filemem/reference_parser.h"
#include "fuzz/block_harness.h"

namespace {

constexpr int kWidths[] = {80, 1, 6, 79};

void Check(bool ok, const char* what, unsigned a = 0, unsigned b = 0) {
    if (ok) return;
    std::fprintf(stderr, "escape_fuzz: %s (%u, %u)\n", what, a, b);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint8_t choice = data[0];
    const auto [wrap, last] = blockfuzz::ReadPieceEnd(choice);
    const TextEncoding encoding = (choice & 8) != 0 ? TextEncoding::Utf8 : TextEncoding::Cp437;
    const int width = kWidths[(choice >> 4) & 3];
    TBlock* b = blockfuzz::Block(choice >> 6);
    const std::vector<uint8_t> piece = blockfuzz::Piece(data + 1, size - 1, b);
    const size_t n = piece.size();

    // The reader alone, on the whole input as one sequence.
    SgrState s = SGR_RESET;
    const uint32_t taken = ReadSgr(piece.data(), piece.size(), &s);
    Check(taken <= piece.size(), "a sequence longer than its bytes", taken);
    Check(taken != 0 || SgrAttr(s) == SgrAttr(SGR_RESET), "a refused sequence changed colours");

    ReferenceBlock want;
    try {
        want =
            ReferenceParse(b->size, piece, last, wrap, width, encoding == TextEncoding::Utf8, true);
    } catch (const char*) {
        return 0;  // the plain parse overran its table; the block's own checks cover that
    }
    // Over cells that another parse left, which must not show through.
    std::vector<uint8_t> junk(b->size / 2u, 0x0E);
    FillBlock(b, 1, junk.data(), static_cast<uint16_t>(junk.size()), false, 0, 80, CellScan::Best,
              TextEncoding::Cp437, true);
    FillBlock(b, 7, piece.data(), static_cast<uint16_t>(n), last, wrap, width, CellScan::Best,
              encoding, true);
    Check(b->nlines == want.fofs.size(), "nlines differs from the plain parse", b->nlines,
          static_cast<unsigned>(want.fofs.size()));
    Check(b->used == want.used, "used differs from the plain parse", b->used, want.used);
    Check(b->used >= 1, "no byte taken");
    for (size_t k = 0; k < want.fofs.size(); ++k) {
        Check(b->fofs[k] == want.fofs[k], "fofs differs", static_cast<unsigned>(k), b->fofs[k]);
        Check(b->zlen[k] == want.zlen[k], "zlen differs", static_cast<unsigned>(k), b->zlen[k]);
    }
    for (size_t q = 0; q < want.dat.size(); ++q)
        Check(b->dat[q] == want.dat[q], "cells differ", static_cast<unsigned>(q), b->dat[q]);
    return 0;
}
