// The line wanted, loaded when it is not in memory: half of the slots are refilled with the
// blocks around it.
#pragma once

#include <cstdint>

#include "filemem/file_memory.h"
#include "filemem/parse/piece_sieve.h"

LineRef fetchLine(TFileMem* fm, int32_t line);
// Loads as fetchLine (line) does, for a walk towards a line far ahead that looks at none of
// the lines on its way: the blocks it passes over are only counted where that can be done
// without their cells (no wrapping, no tabs), and get their cells when a line of theirs is
// first asked for.
void seekLine(TFileMem* fm, int32_t line);

// For a walk through the lines of the file that looks for a run of cells in them (the search):
// the block in memory that holds line, loaded as fetchLine (line) loads it. With a run, the
// blocks read on the way whose pieces cannot hold it are only counted where that can be done
// without their cells (no wrapping, no tabs), and such a block comes back passed: without its
// cells (block null), its lines first to first + count - 1 known to hold no run of those
// cells. Without a run, or when the run may stand in it, a block comes with its cells, as
// blockLinesOf gives it. count 0: line is not in the file.
struct WalkBlock {
    TBlock* block;
    int32_t first;
    uint32_t count;
    bool passed;
};
WalkBlock walkBlockOf(TFileMem* fm, int32_t line, const CellRun* run);
// Ends such a walk: the file read ahead for it is let go, as the file may change before the
// next one.
void endWalk(TFileMem* fm);
// The blocks that such walks have come back passed so far.
uint64_t blocksPassedOver(const TFileMem* fm);
