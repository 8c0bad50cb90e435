// Whether the cells that a piece of the file parses into can hold a run of given cells, told
// from the piece's bytes without making the cells. A walk that looks for text through a large
// file (the search) asks it of each block it loads: a block whose piece cannot hold the run is
// only counted, as End of Text counts the blocks it passes over.
//
// The answer errs only one way: false means that no line of the block holds the run, true that
// one may. Every cell comes from bytes of the piece by the rules of byte_rules.h, which the
// parse follows; read as UTF-8, a character beyond ASCII gives the cells pc::Utf8CellsAt gives
// it, none to three, and a byte that begins no character its own glyph. So the run can stand only
// where a byte that can give its first cell stands: the sieve looks for those bytes, and from each
// one it makes the cells the parse would make there, one character after another, until the run is
// there, or a cell differs, or the line ends.
#pragma once

#include <cstdint>

#include "filemem/parse/cell_parser.h"

constexpr int MAX_SIEVE_RUN = 16;

// The cells looked for, one after another within a line: each is one of two characters (the
// same one twice when case matters), or any character at all. The first is no wildcard.
struct CellRun {
    uint8_t n;  // 1 to MAX_SIEVE_RUN
    uint8_t a[MAX_SIEVE_RUN], b[MAX_SIEVE_RUN];
    bool any[MAX_SIEVE_RUN];
};

bool SameRun(const CellRun& x, const CellRun& y);

// A run made ready for many pieces: the bytes that can give its first cell.
struct PieceSieve {
    CellRun run;
    bool utf8;      // the pieces are read as UTF-8
    uint8_t count;  // bytes in starts
    // The bytes that can give the run's first cell (read as UTF-8, those below 0x80), beside
    uint8_t starts[6];
    bool high;  // every byte from 0x80 up (read as UTF-8), for the compare scans
    // Every byte that can begin the run's first cell: read as UTF-8, also those from 0x80 up
    // that begin a character showing it, or show it themselves.
    bool start[256];
    // The same for the wide scan: byte b is in it when nibbles[b >> 7][b & 15] has bit
    // (b >> 4) & 7.
    uint8_t nibbles[2][16];
};

PieceSieve MakePieceSieve(const CellRun& run, bool utf8);

// False when no line that the block parse makes of the piece buf[0, n) holds the run (wrapping
// only cuts lines shorter); true when one may. The scan's width is chosen as the parse's is.
bool PieceMayHold(const PieceSieve& sieve, const uint8_t* buf, uint32_t n,
                  CellScan scan = CellScan::Best);
