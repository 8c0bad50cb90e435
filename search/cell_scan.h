// A fast look for a character, or a pair of neighbouring characters, among the character bytes
// of a run of cells. Attribute bytes are never taken for characters.
#pragma once

#include <cstdint>

// The first cell in [cells, end) whose character is a or b (pass the same byte twice for one
// character), or end when there is none. end - cells must be even.
const uint8_t* FindCellChar(const uint8_t* cells, const uint8_t* end, uint8_t a, uint8_t b);

// The first cell q in [cells, end) whose character is a1 or b1 and whose next cell's character
// is a2 or b2, or end when there is none. end - cells must be even, and the cell after end - 2
// must exist.
const uint8_t* FindCellPair(const uint8_t* cells, const uint8_t* end, uint8_t a1, uint8_t b1,
                            uint8_t a2, uint8_t b2);

// Chooses the 32-byte scan (when the processor has AVX2) or the 16-byte one, which the
// program takes otherwise; returns whether the 32-byte scan is in use. For tests of both.
bool UseWideCellScan(bool wide);
