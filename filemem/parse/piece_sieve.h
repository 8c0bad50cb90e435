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
    // Read as UTF-8, the bytes below 0xF0 that start may hold, when they are few: the wide
    // scan then compares with them, and takes every byte from 0xF0 up (a character of four
    // bytes, or a byte that begins none). nbelow is 0 when they are more than fit.
    uint8_t nbelow;
    uint8_t below[6];
    // The bytes that are one cell of their own whose next cell is the next byte's (ordinary
    // and control bytes; read as UTF-8, those below 0x80), and the bytes that can stand after
    // such a start: those whose first cell can be the run's second, or that may give none.
    // A start of the first kind with a byte after it of neither is passed over by the scans.
    bool single[256];
    bool second[256];
};

PieceSieve MakePieceSieve(const CellRun& run, bool utf8);

// False when no line that the block parse makes of the piece buf[0, n) holds the run (wrapping
// only cuts lines shorter); true when one may. The scan's width is chosen as the parse's is.
bool PieceMayHold(const PieceSieve& sieve, const uint8_t* buf, uint32_t n,
                  CellScan scan = CellScan::Best);

// What one pass over the piece buf[0, n) tells a walk that counts the blocks it sieves out:
// whether the piece may hold the run, as PieceMayHold tells it; and where it may not, whether the
// piece holds no tab (plain), its line feeds and form feeds when it holds none, and whether it
// holds a byte from 0x80 up (high).
struct SieveTally {
    bool mayhold, plain, high;
    uint32_t linefeeds, formfeeds;
};

// False where there is no such pass for the sieve and the scan (read as UTF-8, or narrower than
// AVX2), or where the bytes that can begin the run come thick in the piece, which PieceMayHold
// passes over faster: PieceMayHold and the line count then go over the piece each on its own.
bool SieveAndCount(const PieceSieve& sieve, const uint8_t* buf, uint32_t n, SieveTally* tally,
                   CellScan scan = CellScan::Best);
