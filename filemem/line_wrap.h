// Cutting a block's lines that are wider than the screen into display lines.
#pragma once

#include "filemem/block_record.h"

constexpr int WRAP_NONE = 0;
constexpr int WRAP_COLUMN = 1;
constexpr int WRAP_WORD = 2;

// Cuts every line of b wider than width cells, and each piece cut off in its turn, at column
// width (WRAP_COLUMN) or before the last blank or tab marker that keeps the line within it
// (WRAP_WORD). A line whose pieces the tables cannot all hold is left out with the lines after
// it: the block ends before it, and the next block begins with it. Returns the index, among
// the lines before the cut, of the first line left out (the old nlines when none is).
uint32_t WrapLines(TBlock* b, int wrap, int width);
