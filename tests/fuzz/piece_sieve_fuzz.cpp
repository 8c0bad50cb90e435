// The sieve that tells from a piece's bytes whether its cells can hold a run of cells, on
// arbitrary pieces and runs, held against the cells of the block parse: wherever a line of
// the parse holds the run, the sieve must say that it may, with every scan alike.
//
// Input: four bytes of choices, then the run's cells (unless they are taken from the parse),
// then the piece.
//   byte 0  bits 0-1 wrap mode (3 counts as word wrap), bit 2 the piece is the file's last,
//           bit 3 case ignored (each cell in either case, as the search folds it), bits 4-5
//           block size from kSizes, bit 6 the run is taken from the cells of the parse, bit 7
//           the piece is read as UTF-8
//   byte 1  bits 0-3 the run's length less one; bits 4-7 which of its cells after the first
//           stand for any character (cells 1 to 4)
//   bytes 2-3  where in the parse's cells the run is taken from
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "filemem/block_fill.h"
#include "filemem/parse/piece_sieve.h"
#include "fuzz/block_harness.h"
#include "search/case_fold.h"

namespace {

constexpr CellScan kScans[] = {CellScan::Avx2, CellScan::Sse2, CellScan::Word};

[[noreturn]] void Fail(const char* what, const CellRun& run) {
    std::fprintf(stderr, "piece_sieve_fuzz: %s; run of %d cells:", what, run.n);
    for (int k = 0; k < run.n; ++k) {
        if (run.any[k]) {
            std::fprintf(stderr, " any");
        } else {
            std::fprintf(stderr, " %02x/%02x", run.a[k], run.b[k]);
        }
    }
    std::fprintf(stderr, "\n");
    std::abort();
}

bool Accepts(const CellRun& run, int k, uint8_t ch) {
    return run.any[k] || ch == run.a[k] || ch == run.b[k];
}

bool BlockHolds(TBlock* b, const CellRun& run) {
    for (uint32_t k = 0; k < b->nlines; ++k) {
        const LineRef ref = line(b, k);
        const int32_t cells = ref.len / 2;
        for (int32_t at = 0; at + run.n <= cells; ++at) {
            int j = 0;
            while (j < run.n && Accepts(run, j, ref.text[2 * (at + j)])) ++j;
            if (j == run.n) return true;
        }
    }
    return false;
}

void SetCell(CellRun& run, int k, uint8_t ch, bool fold) {
    run.a[k] = fold ? Upper(ch) : ch;
    run.b[k] = fold ? FoldPartner(run.a[k]) : run.a[k];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    const uint8_t choice = data[0];
    const auto [wrap, last] = blockfuzz::ReadPieceEnd(choice);
    const bool fold = (choice & 8) != 0;
    TBlock* b = blockfuzz::Block((choice >> 4) & 3);
    const bool fromcells = (choice & 0x40) != 0;
    const bool utf8 = (choice & 0x80) != 0;
    CellRun run{};
    run.n = static_cast<uint8_t>((data[1] & 15) + 1);
    const uint32_t at = data[2] | uint32_t{data[3]} << 8;
    const uint8_t* rest = data + 4;
    size_t left = size - 4;
    if (!fromcells) {
        if (left < run.n) return 0;
        for (int k = 0; k < run.n; ++k) SetCell(run, k, rest[k], fold);
        rest += run.n;
        left -= run.n;
    }
    const std::vector<uint8_t> piece = blockfuzz::Piece(rest, left, b);
    const size_t n = piece.size();
    if (n == 0) return 0;
    FillBlock(b, 7, piece.data(), static_cast<uint16_t>(n), last, wrap, 80, CellScan::Best,
              utf8 ? TextEncoding::Utf8 : TextEncoding::Cp437);
    if (fromcells) {
        // A stretch of the parse's cells from at on, within the cells the lines cover.
        const uint32_t end = b->fofs[b->nlines - 1] + b->zlen[b->nlines - 1];
        if (end < 2u * run.n) return 0;
        const uint32_t from = 2 * (at % (end / 2 - run.n + 1));
        for (int k = 0; k < run.n; ++k) SetCell(run, k, b->dat[from + 2 * k], fold);
    }
    for (int k = 1; k < run.n && k <= 4; ++k) run.any[k] = (data[1] >> (3 + k) & 1) != 0;
    while (run.any[run.n - 1]) --run.n;

    const bool held = BlockHolds(b, run);
    const PieceSieve sieve = MakePieceSieve(run, utf8);
    const bool may = PieceMayHold(sieve, piece.data(), static_cast<uint32_t>(n));
    if (held && !may) Fail("the cells hold the run, the sieve says they cannot", run);
    for (CellScan scan : kScans) {
        if (!CellScanAvailable(scan)) continue;
        if (PieceMayHold(sieve, piece.data(), static_cast<uint32_t>(n), scan) != may)
            Fail("the scans disagree", run);
    }
    return 0;
}
