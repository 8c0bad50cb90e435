#include "filemem/line_wrap.h"

#include <cstring>

#include "filemem/parse/byte_rules.h"

namespace {

constexpr uint32_t kMostLines = 65536 / 64;  // the largest table a block can have

// Where word wrap cuts a line starting at dat + start: the last blank or tab marker from
// column width back to column 1 begins the next line; with none, the cut falls at width.
uint32_t WordBreak(const uint8_t* line, uint32_t width) {
    for (uint32_t c = width; c >= 1; --c) {
        uint8_t ch = line[2 * c];
        if (ch == ' ' || ch == TAB_MARKER) return c;
    }
    return width;
}

}  // namespace

// One pass over the lines, writing the cut table over the old one from a copy of it: each
// line is cut again and again until it fits. A line whose pieces the table cannot all take
// ends the block before it, with every line after it.
uint32_t WrapLines(TBlock* b, int wrap, int width) {
    const uint32_t nlines = b->nlines;
    if (wrap == WRAP_NONE || width < 1) return nlines;
    const uint32_t w = static_cast<uint32_t>(width);
    uint32_t first = 0;  // lines before the first one too wide stay where they are
    while (first < nlines && b->zlen[first] <= 2 * w) ++first;
    if (first == nlines) return nlines;

    uint16_t fofs[kMostLines], zlen[kMostLines];
    const uint32_t later = nlines - first;
    std::memcpy(fofs, b->fofs + first, later * sizeof *fofs);
    std::memcpy(zlen, b->zlen + first, later * sizeof *zlen);
    uint32_t out = first;
    for (uint32_t k = 0; k < later; ++k) {
        // The pieces of this line, counted before any is written.
        uint32_t rows = 1;
        for (uint32_t start = fofs[k], len = zlen[k]; len > 2 * w; ++rows) {
            const uint32_t cells = wrap == WRAP_WORD ? WordBreak(b->dat + start, w) : w;
            start += 2 * cells;
            len -= 2 * cells;
        }
        // The first line of a block always stays, cut as far as the table goes, so that every
        // block takes some of the file.
        if (out + rows > b->maxlines && first + k > 0) {
            b->nlines = static_cast<uint16_t>(out);
            return first + k;
        }
        uint32_t start = fofs[k], len = zlen[k];
        while (len > 2 * w && out + 1 < b->maxlines) {
            const uint32_t cells = wrap == WRAP_WORD ? WordBreak(b->dat + start, w) : w;
            b->fofs[out] = static_cast<uint16_t>(start);
            b->zlen[out] = static_cast<uint16_t>(2 * cells);
            ++out;
            start += 2 * cells;
            len -= 2 * cells;
        }
        b->fofs[out] = static_cast<uint16_t>(start);
        b->zlen[out] = static_cast<uint16_t>(len);
        ++out;
    }
    b->nlines = static_cast<uint16_t>(out);
    return nlines;
}
