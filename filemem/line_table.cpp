/*
 * Keeps a block's display lines as parallel arrays of start offsets and byte lengths. Breaks in
 * ascending order each close the last line and open the next, whose length is not set until a
 * later break; a smaller offset cuts an existing line instead.
 */
#include "filemem/line_table.h"

#include <cstring>

#include "base/fatal.h"

void addbreak(TBlock* b, uint16_t offset) {
    if (offset > b->size - 2) return;
    if (b->nlines >= b->maxlines) FatalOnScreen("Tovrik goofed! Too many lines in block.\n");
    if (b->nlines == 0) {
        b->fofs[0] = 0;
        b->zlen[0] = 0;
        b->nlines = 1;
        return;
    }
    uint32_t last = b->nlines - 1u;
    if (offset >= b->fofs[last]) {
        b->fofs[b->nlines] = offset;
        b->zlen[last] = static_cast<uint16_t>(offset - b->fofs[last]);
        ++b->nlines;
        return;
    }
    // A wrap break: it goes in order, and cuts the line it falls into.
    uint32_t k = 0;
    while (k + 1 < b->nlines && b->fofs[k + 1] <= offset) ++k;
    splitLine(b, k, offset);
}

void splitLine(TBlock* b, uint32_t k, uint16_t offset) {
    // Taken now, as zlen[k] is overwritten below.
    uint32_t end = b->fofs[k] + b->zlen[k];
    uint32_t later = b->nlines - (k + 1);
    std::memmove(b->fofs + k + 2, b->fofs + k + 1, later * sizeof *b->fofs);
    std::memmove(b->zlen + k + 2, b->zlen + k + 1, later * sizeof *b->zlen);
    b->fofs[k + 1] = offset;
    b->zlen[k] = static_cast<uint16_t>(offset - b->fofs[k]);
    // 160 bytes from 0 cut at 100 leave 100 and 60; a cut past the line's end leaves an empty
    // second piece.
    b->zlen[k + 1] = static_cast<uint16_t>(end > offset ? end - offset : 0);
    ++b->nlines;
}

LineRef line(TBlock* b, uint32_t k) {
    // A missing line leaves cur at 0; an empty one still becomes current.
    b->cur = 0;
    if (k >= b->nlines) return NO_LINE;
    b->cur = static_cast<uint16_t>(k);
    uint16_t len = b->zlen[k];
    return LineRef{len, len ? b->dat + b->fofs[k] : nullptr};
}
