#include "filemem/line_wrap.h"

namespace {

constexpr uint8_t kTabMarker = 0x1A;

// Where word wrap cuts a line starting at dat + start: the last blank or tab marker from
// column width back to column 1 begins the next line; with none, the cut falls at width.
uint32_t WordBreak(const uint8_t* line, uint32_t width) {
    for (uint32_t c = width; c >= 1; --c) {
        uint8_t ch = line[2 * c];
        if (ch == ' ' || ch == kTabMarker) return c;
    }
    return width;
}

}  // namespace

void WrapLines(TBlock* b, int wrap, int width) {
    if (wrap == WRAP_NONE || width < 1) return;
    const uint32_t w = static_cast<uint32_t>(width);
    for (uint32_t k = 0; k < b->nlines; ++k) {
        if (b->zlen[k] <= 2 * w) continue;
        if (b->nlines >= b->maxlines) return;  // a full table ends the wrapping of the block
        uint32_t cells = wrap == WRAP_WORD ? WordBreak(b->dat + b->fofs[k], w) : w;
        splitLine(b, k, static_cast<uint16_t>(b->fofs[k] + 2 * cells));
    }
}
