#include "filemem/text_block.h"

#include <cstring>

#include "base/fatal.h"
#include "base/program_state.h"
#include "filemem/block_fill.h"
#include "pc/pc.h"

namespace {

enum class Shortage { None, Tables, Cells };

// The record with its tables and cells allocated, or the allocation that failed (the record is
// then as it was before, holding nothing).
Shortage Allocate(TBlock* b, uint16_t size) {
    std::memset(b, 0, sizeof *b);
    size &= static_cast<uint16_t>(~1u);  // cells come in pairs of bytes
    if (size < MIN_BLOCK_SIZE)
        FatalOnScreenKeepCursor("%u is too small a block size. Minimum is %d.\n", size,
                                MIN_BLOCK_SIZE);
    b->size = size;
    b->maxlines = static_cast<uint16_t>(size / 64);
    b->fofs = static_cast<uint16_t*>(farcalloc(b->maxlines, sizeof *b->fofs));
    b->zlen = static_cast<uint16_t*>(farcalloc(b->maxlines, sizeof *b->zlen));
    if (b->fofs && b->zlen) b->dat = static_cast<uint8_t*>(farmalloc(size));
    if (b->dat) {
        b->dirty = size;
        return Shortage::None;
    }
    const Shortage what = b->fofs && b->zlen ? Shortage::Cells : Shortage::Tables;
    destroy(b, 0);
    return what;
}

}  // namespace

TBlock* NewTBlock(TBlock* self, uint32_t blockno, uint16_t size, uint8_t* buf, uint16_t n,
                  bool last, int wrap, Reading reading) {
    TBlock* b = self ? self : static_cast<TBlock*>(farmalloc(sizeof(TBlock)));
    if (!b) return nullptr;
    const Shortage shortage = Allocate(b, size);
    if (shortage == Shortage::Tables) FatalOnScreen("block init: zlen, fofs: Out of Memory.\n");
    if (shortage == Shortage::Cells) FatalOnScreen("block init: dat: Out of Memory.\n");
    init(b, blockno, buf, n, last, wrap, reading);
    return b;
}

TBlock* NewTBlockIfRoom(uint32_t blockno, uint16_t size, uint8_t* buf, uint16_t n, bool last,
                        int wrap, Reading reading) {
    auto* b = static_cast<TBlock*>(farmalloc(sizeof(TBlock)));
    if (!b) return nullptr;
    if (Allocate(b, size) != Shortage::None) {
        farfree(b);
        return nullptr;
    }
    init(b, blockno, buf, n, last, wrap, reading);
    return b;
}

void init(TBlock* b, uint32_t blockno, uint8_t* buf, uint16_t n, bool last, int wrap,
          Reading reading) {
    if (!buf) FatalOnScreen("block init: readbuf was (null).\n");
    FillBlock(b, blockno, buf, n, last, wrap, state.screen.cols, CellScan::Best, reading);
}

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
    uint32_t end = b->fofs[k] + b->zlen[k];
    uint32_t later = b->nlines - (k + 1);
    std::memmove(b->fofs + k + 2, b->fofs + k + 1, later * sizeof *b->fofs);
    std::memmove(b->zlen + k + 2, b->zlen + k + 1, later * sizeof *b->zlen);
    b->fofs[k + 1] = offset;
    b->zlen[k] = static_cast<uint16_t>(offset - b->fofs[k]);
    b->zlen[k + 1] = static_cast<uint16_t>(end > offset ? end - offset : 0);
    ++b->nlines;
}

LineRef line(TBlock* b, uint32_t k) {
    b->cur = 0;
    if (k >= b->nlines) return NO_LINE;
    b->cur = static_cast<uint16_t>(k);
    uint16_t len = b->zlen[k];
    return LineRef{len, len ? b->dat + b->fofs[k] : nullptr};
}

void destroy(TBlock* b, int flags) {
    if (!b) return;
    farfree(b->dat);
    farfree(b->fofs);
    farfree(b->zlen);
    b->dat = nullptr;
    b->fofs = nullptr;
    b->zlen = nullptr;
    if (flags & 1) farfree(b);
}
