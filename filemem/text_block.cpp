#include "filemem/text_block.h"

#include <cstring>

#include "base/fatal.h"
#include "base/program_state.h"
#include "filemem/block_fill.h"
#include "filemem/far_release.h"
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
                  bool last, int wrap, TextEncoding encoding, bool escapes) {
    TBlock* b = self ? self : static_cast<TBlock*>(farmalloc(sizeof(TBlock)));
    if (!b) return nullptr;
    const Shortage shortage = Allocate(b, size);
    if (shortage == Shortage::Tables) FatalOnScreen("block init: zlen, fofs: Out of Memory.\n");
    if (shortage == Shortage::Cells) FatalOnScreen("block init: dat: Out of Memory.\n");
    init(b, blockno, buf, n, last, wrap, encoding, escapes);
    return b;
}

TBlock* NewTBlockIfRoom(uint32_t blockno, uint16_t size, uint8_t* buf, uint16_t n, bool last,
                        int wrap, TextEncoding encoding, bool escapes) {
    auto* b = static_cast<TBlock*>(farmalloc(sizeof(TBlock)));
    if (!b) return nullptr;
    if (Allocate(b, size) != Shortage::None) {
        farfree(b);
        return nullptr;
    }
    init(b, blockno, buf, n, last, wrap, encoding, escapes);
    return b;
}

void init(TBlock* b, uint32_t blockno, uint8_t* buf, uint16_t n, bool last, int wrap,
          TextEncoding encoding, bool escapes) {
    if (!buf) FatalOnScreen("block init: readbuf was (null).\n");
    FillBlock(b, blockno, buf, n, last, wrap, state.screen.cols, CellScan::Best, encoding, escapes);
}

void destroy(TBlock* b, int flags) {
    if (!b) return;
    ReleaseFar(b->dat);
    ReleaseFar(b->fofs);
    ReleaseFar(b->zlen);
    if (flags & 1) farfree(b);
}
