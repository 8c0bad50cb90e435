// A fast look for a character, or a pair of characters a fixed number of cells apart, among the
// character bytes of a run of cells, forwards or backwards. Attribute bytes are never taken for
// characters.
#pragma once

#include <cstdint>

#include "filemem/parse/cpu_features.h"

// Each scan takes the width scan asks for (CellScanFor), the widest this processor has unless a
// test asks for another.

// The first cell in [cells, end) whose character is a or b (pass the same byte twice for one
// character), or end when there is none. end - cells must be even.
const uint8_t* FindCellChar(const uint8_t* cells, const uint8_t* end, uint8_t a, uint8_t b,
                            CellScan scan = CellScan::Best);
// The last such cell, or end when there is none.
const uint8_t* FindLastCellChar(const uint8_t* cells, const uint8_t* end, uint8_t a, uint8_t b,
                                CellScan scan = CellScan::Best);

// The first cell q in [cells, end) whose character is a1 or b1 and whose next cell's character
// is a2 or b2, or end when there is none. end - cells must be even, and the cell after end - 2
// must exist.
const uint8_t* FindCellPair(const uint8_t* cells, const uint8_t* end, uint8_t a1, uint8_t b1,
                            uint8_t a2, uint8_t b2, CellScan scan = CellScan::Best);

// The same with the second character apart (at least 1) cells after the first: the cells up to
// end - 2 + 2 * apart must exist. The first such cell, or the last one, or end when none.
const uint8_t* FindCellPairApart(const uint8_t* cells, const uint8_t* end, uint8_t a1, uint8_t b1,
                                 uint8_t a2, uint8_t b2, uint32_t apart,
                                 CellScan scan = CellScan::Best);
const uint8_t* FindLastCellPairApart(const uint8_t* cells, const uint8_t* end, uint8_t a1,
                                     uint8_t b1, uint8_t a2, uint8_t b2, uint32_t apart,
                                     CellScan scan = CellScan::Best);
