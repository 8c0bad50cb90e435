#include "filemem/block_fill.h"

#include <cstring>

#include "filemem/line_table.h"
#include "filemem/line_wrap.h"
#include "filemem/parse/escape_parse.h"

namespace {

// Where line k of the parse begins in the piece: a line feed ends a line, and a form feed is a
// line of its own between the line before it and the one after it.
uint32_t LineStartInPiece(const uint8_t* buf, uint32_t n, uint32_t k) {
    uint32_t line = 0;
    for (uint32_t j = 0; j < n; ++j) {
        if (buf[j] == '\n') {
            if (++line == k) return j + 1;
        } else if (buf[j] == '\f') {
            if (++line == k) return j;
            if (++line == k) return j + 1;
        }
    }
    return n;
}

}  // namespace

void FillBlock(TBlock* b, uint32_t blockno, const uint8_t* buf, uint16_t n, bool last, int wrap,
               int width, CellScan scan, TextEncoding encoding, bool escapes) {
    if (n == 0) return;
    b->used = 0;
    b->nlines = 0;
    b->cur = 0;
    b->blockno = blockno;
    // Whole lines only: what follows the last line feed of a middle piece is parsed again at
    // the start of the next block (the parse cuts it off). A middle piece without any line
    // feed is one long line that the parse ends where the piece or the cells end, losing no
    // byte of it.
    const bool endline = last && buf[n - 1] != '\n';
    addbreak(b, 0);
    const bool utf8 = encoding == TextEncoding::Utf8;
    if (escapes && HoldsEscapes(buf, n))
        ParseEscapedCells(b, buf, n, endline, utf8, !last);
    else
        ParseCells(b, buf, n, endline, scan, utf8, !last);
    const uint32_t parsed = b->nlines;
    const uint32_t kept = WrapLines(b, wrap, width);
    if (kept < parsed) b->used = static_cast<uint16_t>(LineStartInPiece(buf, b->used, kept));
}
