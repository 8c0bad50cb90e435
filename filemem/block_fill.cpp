#include "filemem/block_fill.h"

#include <cstring>

#include "filemem/line_table.h"
#include "filemem/line_wrap.h"
#include "filemem/parse/escape_parse.h"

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
    WrapLines(b, wrap, width);
}
