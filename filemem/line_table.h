// A block's line tables: the line starts and lengths that cut its cells into display lines.
#pragma once

#include <cstdint>

#include "filemem/block_record.h"
#include "filemem/line_ref.h"

void addbreak(TBlock* b, uint16_t offset);
// A new line start at offset within line k, cutting it in two; the later lines move up. The
// table must have room for one line more.
void splitLine(TBlock* b, uint32_t k, uint16_t offset);
LineRef line(TBlock* b, uint32_t k);
inline uint16_t nlines(const TBlock* b) {
    return b->nlines;
}
inline uint16_t used(const TBlock* b) {
    return b->used;
}
