// A block's parse written the plain way, one byte at a time, straight from the rules: the
// yardstick that the vector parse of the file memory is held against.
#pragma once

#include <cstdint>
#include <vector>

struct ReferenceBlock {
    std::vector<uint8_t> dat;  // size bytes of cells
    std::vector<uint16_t> fofs, zlen;
    uint32_t used = 0;
};

// utf8: the bytes are read as UTF-8, each character its code page 437 cells (pc/cp437.h).
// escapes: the colour escapes (ESC [ ... m) and overstrikes (c BS c, _ BS c) of a pager's
// input are read into the cells' colours, each line starting in the default ones.
ReferenceBlock ReferenceParse(uint16_t size, const std::vector<uint8_t>& piece, bool last, int wrap,
                              int width, bool utf8 = false, bool escapes = false);
