// The line wanted, loaded when it is not in memory: half of the slots are refilled with the
// blocks around it.
#pragma once

#include <cstdint>

#include "filemem/file_memory.h"

LineRef fetchLine(TFileMem* fm, int32_t line);
// Loads as fetchLine (line) does, for a walk towards a line far ahead that looks at none of
// the lines on its way: the blocks it passes over are only counted where that can be done
// without their cells (no wrapping, no tabs), and get their cells when a line of theirs is
// first asked for.
void seekLine(TFileMem* fm, int32_t line);
