#include "filemem/file_memory.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/fatal.h"
#include "filemem/block_index.h"
#include "filemem/block_reading.h"
#include "filemem/far_release.h"
#include "filemem/file_memory_record.h"
#include "pc/pc.h"

namespace {

constexpr uint32_t kSlotGrowth = 5;

// Blocks loaded by one step of the preload: a few milliseconds' reading at most, even from a
// disk, between two looks at the keyboard.
constexpr uint32_t kPreloadStep = 32;

constexpr size_t kSpareBytes = 8u << 20;

// Room for kSlotGrowth more slots in bdat, inslots and owed.
bool GrowSlotTable(TFileMem* fm) {
    const size_t before = farcoreleft();
    uint32_t cap = fm->bdatcap + kSlotGrowth;
    auto* bdat = static_cast<TBlock**>(farrealloc(fm->bdat, cap * sizeof *fm->bdat));
    if (!bdat) return false;
    fm->bdat = bdat;
    for (uint32_t s = fm->bdatcap; s < cap; ++s) bdat[s] = nullptr;
    auto* inslots =
        static_cast<uint32_t*>(farrealloc(fm->inslots, 2 * size_t{cap} * sizeof *fm->inslots));
    if (!inslots) return false;  // bdat is larger than needed; harmless
    fm->inslots = inslots;
    auto* owed = static_cast<uint8_t*>(farrealloc(fm->owed, cap));
    if (!owed) return false;
    for (uint32_t s = fm->bdatcap; s < cap; ++s) owed[s] = 0;
    fm->owed = owed;
    fm->bdatcap = cap;
    fm->farleft -= std::min(fm->farleft, before - farcoreleft());
    return true;
}

// One more slot with the next block of the file; false when the file or memory ends the
// loading of new slots. While the first blocks load, the reads test the memory themselves;
// a file that has grown since asks here.
bool PreloadOne(TFileMem* fm) {
    const bool more = (fm->nslots < fm->bdatcap || GrowSlotTable(fm)) &&
                      (fm->preloading || farcoreleft() >= FAR_RESERVE + BlockRoom(fm->bsize));
    if (more) {
        ++fm->nslots;
        const int result = readblock(fm, fm->nblocks, fm->nslots - 1, fm->nextofs);
        if (result == RB_DONE) return true;
        --fm->nslots;
    }
    fm->preloading = 0;
    fm->growing = 0;
    std::free(fm->spare);
    fm->spare = nullptr;
    return false;
}

bool FillingSlots(const TFileMem* fm) {
    return fm->preloading || fm->growing;
}

// The slot of block k's cells, made now if the block was only counted.
TBlock* BlockWithCells(TFileMem* fm, int32_t k) {
    const auto s = static_cast<uint32_t>(fm->slotof[k]);
    if (fm->owed[s]) makeCells(fm, s);
    return fm->bdat[s];
}

}  // namespace

TFileMem* NewTFileMem(TFileMem* self, int fd, int lookahead, int wrap, uint16_t blocksize,
                      TextEncoding encoding, bool escapes) {
    TFileMem* fm = OpenTFileMem(self, fd, lookahead, wrap, blocksize, encoding, escapes);
    if (fm) preloadBlocks(fm);
    return fm;
}

TFileMem* OpenTFileMem(TFileMem* self, int fd, int lookahead, int wrap, uint16_t blocksize,
                       TextEncoding encoding, bool escapes) {
    TFileMem* fm = self ? self : static_cast<TFileMem*>(farmalloc(sizeof(TFileMem)));
    if (!fm) return nullptr;
    std::memset(fm, 0, sizeof *fm);
    fm->fd = fd;
    fm->bsize = blocksize;
    fm->lookahead = lookahead;
    fm->wrap = wrap;
    fm->encoding = encoding;
    fm->escapes = escapes;
    fm->curline = -1;
    fm->lastline = -1;
    fm->filepos = -1;
    fm->linelimit = MAX_LINE_NUMBER;
    fm->tailfrom = NO_TAIL;

    struct stat st;
    if (fstat(fd, &st) != 0) FatalErrnoBeforeScreen(errno);
    fm->flen = st.st_size;
    if (fm->flen <= 0) FatalBeforeScreen(0, "File has 0 bytes.\n");

    fm->readbuf = static_cast<uint8_t*>(farmalloc(fm->bsize / 2u));
    if (!fm->readbuf) FatalBeforeScreen(1, "TFileMem readbuf malloc: Out of memory.\n");

    // The slots and their blocks take the far memory.
    size_t free = farcoreleft();
    fm->bdatcap = free > FAR_RESERVE ? static_cast<uint32_t>((free - FAR_RESERVE) / fm->bsize) : 0;
    // The block table lives beside the far heap, a few bytes per block known: at first room
    // for the blocks the slots can hold, then more as the blocks beyond them become known
    // (GrowBlockTable), so that a long file costs only what has been read of it.
    const int64_t expected = fm->flen / (fm->bsize / 2) + 2;
    fm->binfocap = static_cast<uint32_t>(std::min<int64_t>(expected, int64_t{fm->bdatcap} + 2));
    fm->binfo = static_cast<BlockInfo*>(std::malloc(fm->binfocap * sizeof *fm->binfo));
    fm->slotof = static_cast<int32_t*>(std::malloc(fm->binfocap * sizeof *fm->slotof));
    if (fm->bdatcap > 0) {
        fm->bdat = static_cast<TBlock**>(farcalloc(fm->bdatcap, sizeof *fm->bdat));
        fm->inslots =
            static_cast<uint32_t*>(farmalloc(2 * size_t{fm->bdatcap} * sizeof *fm->inslots));
        fm->inslotsat = fm->bdatcap;
        fm->owed = static_cast<uint8_t*>(farcalloc(fm->bdatcap, 1));
    }
    if (!fm->binfo || !fm->slotof || !fm->bdat || !fm->inslots || !fm->owed)
        FatalBeforeScreen(1, "TFileMem bdat: Out of memory.\n");
    for (uint32_t k = 0; k < fm->binfocap; ++k) fm->slotof[k] = -1;

    // Address space held back while the slots fill: where a limit on the process stops them
    // before the far heap is full, its end leaves this much for everything after the preload
    // (the walk to the end, the panels, the pictures). Never touched, so it costs no memory.
    fm->spare = std::malloc(kSpareBytes);
    fm->preloading = 1;
    fm->farleft = farcoreleft();
    fm->nslots = 1;
    int result = readblock(fm, 0, 0, 0);
    if (result == RB_EOF) FatalBeforeScreen(0, "File has 0 bytes.\n");  // emptied meanwhile
    if (result != RB_DONE) FatalErrnoBeforeScreen(result == RB_NOMEM ? ENOMEM : EINVAL);
    // The first screen: its lines, or the end of a file that has fewer.
    while (!isLoaded(fm, 1, lookahead) && fm->lastline < 0 && PreloadOne(fm)) {
    }
    fm->ready = 1;
    return fm;
}

void preloadBlocks(TFileMem* fm) {
    while (PreloadOne(fm)) {
    }
}

bool preloadSome(TFileMem* fm) {
    for (uint32_t k = 0; k < kPreloadStep && FillingSlots(fm); ++k) PreloadOne(fm);
    return FillingSlots(fm);
}

bool preloadFor(TFileMem* fm, int32_t line, int n) {
    while (FillingSlots(fm) && !isLoaded(fm, line, n)) PreloadOne(fm);
    return isLoaded(fm, line, n);
}

size_t farMemoryForAnyScreen(int lookahead, uint16_t blocksize) {
    // A screen's lines can lie in as many blocks as it has lines (a line longer than a piece
    // of the file fills a block of its own), and a refill replaces half of the slots: twice
    // that many slots hold any screen. The constructor stops loading when a new block would
    // eat into the reserve.
    const size_t slots = 2u * static_cast<size_t>(lookahead + 1);
    return blocksize / 2u + slots * (BlockRoom(blocksize) + sizeof(TBlock*) + sizeof(uint32_t)) +
           FAR_RESERVE;
}

void destroy(TFileMem* fm, int flags) {
    if (!fm) return;
    ReleaseFar(fm->readbuf);
    Release(fm->binfo);
    Release(fm->slotof);
    Release(fm->ahead);
    Release(fm->spare);
    if (fm->bdat)
        for (uint32_t s = 0; s < fm->bdatcap; ++s) destroy(fm->bdat[s], 1);
    ReleaseFar(fm->bdat);
    ReleaseFar(fm->inslots);
    ReleaseFar(fm->owed);
    if (flags & 1) farfree(fm);
}

LineRef getLine(TFileMem* fm, int32_t line) {
    int32_t k = blockOfLine(fm, line);
    if (k < 0 || fm->slotof[k] < 0) return NO_LINE;
    // The record, not the block, says which lines the block has: a block read again from a
    // file that changed may have parsed into fewer lines, and gives the empty line for those.
    return ::line(BlockWithCells(fm, k), static_cast<uint32_t>(line - fm->binfo[k].first));
}

BlockLines blockLinesOf(TFileMem* fm, int32_t line) {
    int32_t k = blockOfLine(fm, line);
    if (k < 0 || fm->slotof[k] < 0) return BlockLines{nullptr, 0, 0};
    TBlock* b = BlockWithCells(fm, k);
    const BlockInfo& info = fm->binfo[k];
    // As in getLine: the record says which lines there are, and a block read again from a
    // changed file may have fewer.
    return BlockLines{b, info.first, std::min<uint32_t>(info.lines, b->nlines)};
}

LineRef nextLine(TFileMem* fm) {
    if (fm->curline < INT32_MAX) ++fm->curline;
    return getLine(fm, fm->curline);
}

bool isLoaded(TFileMem* fm, int32_t line, int n) {
    int32_t k = blockOfLine(fm, line);
    if (k < 0) return false;
    int64_t need = int64_t{line} + (n > 0 ? n : 0);
    for (uint32_t b = static_cast<uint32_t>(k);; ++b) {
        if (b >= fm->nblocks || fm->slotof[b] < 0) return false;
        if (need <= LastLineOf(fm->binfo[b])) return true;
    }
}

int32_t lastLoadedLine(TFileMem* fm) {
    if (fm->nslots == 0) return 0;
    return LastLineOf(fm->binfo[fm->inslots[fm->inslotsat + fm->nslots - 1]]);
}

TextEncoding encodingOf(const TFileMem* fm) {
    return fm->encoding;
}

int32_t lastline(const TFileMem* fm) {
    return fm->lastline;
}
uint64_t blockLoads(const TFileMem* fm) {
    return fm->nloads;
}
uint64_t fileReads(const TFileMem* fm) {
    return fm->nreads;
}
uint32_t slotsInUse(const TFileMem* fm) {
    return fm->nslots;
}
