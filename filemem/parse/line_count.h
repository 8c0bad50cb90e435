// What a block's parse would make of a piece, without making its cells: how many lines and how
// many bytes of the piece they cover. A walk to the end of the file passes over most blocks
// without showing them; it needs no more than this of each.
#pragma once

#include <cstdint>

#include "filemem/parse/cell_parser.h"

struct LineCount {
    uint16_t nlines, used;
};

// The lines and bytes used that FillBlock gives for the piece buf[0, n) in a block of size
// bytes of cells, without wrapping; false when that cannot be told without the cells: the
// piece holds a tab (whose cells depend on its column) and the cells its tabs may reach would
// come near the end of dat, or control bytes beside tabs, or (read as UTF-8, whose characters
// take fewer cells than bytes) the cells would come near the end of dat, or the piece has no
// line end, so that a character cut short at its end would end it.
bool CountLines(uint16_t size, const uint8_t* buf, uint16_t n, bool last, LineCount* count,
                CellScan scan = CellScan::Best, bool utf8 = false);

// The same for a piece known to hold no tab, from the line feeds and form feeds among its
// bytes, counted beforehand (by the piece sieve, in the pass of its search); false where they
// alone do not tell, and CountLines is asked.
bool CountLinesByLineMarks(uint16_t size, const uint8_t* buf, uint16_t n, bool last,
                           uint32_t linefeeds, uint32_t formfeeds, LineCount* count);
