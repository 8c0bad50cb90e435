// A fast look for one character among the character bytes of a run of cells.
#pragma once

#include <cstdint>

// The first cell in [cells, end) whose character byte is a or b (pass the same byte twice for
// one character), or end when there is none. end - cells must be even; attribute bytes are
// never taken for characters.
const uint8_t* FindCellChar(const uint8_t* cells, const uint8_t* end, uint8_t a, uint8_t b);
