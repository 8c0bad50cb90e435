// The matcher over a run of lines at once: the lines of a block, one after another in its cells.
// A search that finds nothing spends its time here, so instead of handing each line to the
// matcher it looks through the cells of the whole run for the pattern's rarest characters and
// gives the matcher only the lines where they stand. The result is the one that calling the
// matcher line by line gives.
#pragma once

#include <cstdint>

#include "filemem/parse/piece_sieve.h"
#include "search/match_plan.h"

// Lines in cells: line k is the fofs[k] / 2-th cell on, zlen[k] bytes long. The lines follow one
// another: each begins at or after the end of the one before it.
struct LineRun {
    uint8_t* cells;
    const uint16_t* fofs;
    const uint16_t* zlen;
};

// The matcher's plan, and what the run is searched for: one element of the pattern (the
// rarest), or two (the two rarest) that stand a fixed number of cells apart.
struct RunPlan {
    MatchPlan match;
    bool scan;        // false: the run goes to the matcher line by line
    bool pair;        // a second element is looked for too
    uint32_t first;   // element index of the one looked for (of the earlier one of a pair)
    uint32_t apart;   // cells from it to the second
    uint8_t a1, b1;   // its character, in either case when folding
    uint8_t a2, b2;   // the second's
    uint32_t before;  // elements of the pattern before the first one looked for
    uint32_t after;   // elements after it
    // Cells that every match holds one after another, for the walk to pass over the blocks of
    // the file that cannot hold them without making their cells: the pattern from its rarest
    // element that is no dot on. None (sieving false) for a pattern that matches every line
    // or none.
    bool sieving;
    CellRun sieve;
};

RunPlan PlanRun(const char* pattern, uint8_t mode, CellScan scan = CellScan::Best);

struct RunHit {
    int32_t index;  // the line, or -1 when no line of the range matches
    uint8_t* cell;  // where the matcher found the pattern in it
};

// The first line k in [from, to) for which FindPlanned (plan.match, its cells, zlen[k]) finds
// the pattern, or with backward the last such line, and what FindPlanned gave for it.
RunHit FindInRun(const RunPlan& plan, const LineRun& run, uint32_t from, uint32_t to,
                 bool backward);
