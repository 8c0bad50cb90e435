// Cutting a block's lines that are wider than the screen into display lines.
#pragma once

#include "filemem/block_record.h"

constexpr int WRAP_NONE = 0;
constexpr int WRAP_COLUMN = 1;
constexpr int WRAP_WORD = 2;

// Cuts every line of b wider than width cells, and each piece cut off in its turn, at column
// width (WRAP_COLUMN) or before the last blank or tab marker that keeps the line within it
// (WRAP_WORD). Stops when the tables are full: the rest stays wider than the screen.
void WrapLines(TBlock* b, int wrap, int width);
