#include "filemem/file_growth.h"

#include <algorithm>
#include <vector>

#include "filemem/block_index.h"
#include "filemem/block_reading.h"
#include "filemem/file_memory_record.h"

namespace {

// Blocks from from on are forgotten and learnt again from the longer file.
void LearnTailAgain(TFileMem* fm, uint32_t from) {
    // The slots that hold a block from the old end, in file order: each takes the block that
    // is learnt next, so that the lines around the old end stay in memory.
    struct Held {
        uint32_t block, slot;
    };
    std::vector<Held> held;
    for (uint32_t s = 0; s < fm->nslots; ++s)
        if (fm->bdat[s] && fm->bdat[s]->blockno >= from) held.push_back({fm->bdat[s]->blockno, s});
    std::sort(held.begin(), held.end(),
              [](const Held& x, const Held& y) { return x.block < y.block; });

    fm->nextofs = fm->binfo[from].offset;
    fm->nblocks = from;
    if (fm->hint >= from) fm->hint = 0;
    for (const Held& h : held) {
        if (readblock(fm, fm->nblocks, h.slot, fm->nextofs) == RB_DONE) continue;
        // The longer file has fewer blocks from there on than the slots held: the slot takes a
        // block that is known again, as a block held twice does no harm.
        if (fm->nblocks == 0) continue;
        const uint32_t known = fm->nblocks - 1;
        readblock(fm, known, h.slot, fm->binfo[known].offset);
    }
}

}  // namespace

bool growFile(TFileMem* fm, int64_t length) {
    if (length <= fm->flen) return false;
    fm->flen = length;
    fm->lastline = -1;
    const uint32_t from = fm->tailfrom;
    fm->tailfrom = NO_TAIL;
    if (from < fm->nblocks) LearnTailAgain(fm, from);
    // New slots take the blocks that follow while the heap has room: a few now, the rest
    // between looks at the keyboard (preloadSome) or as soon as a line of theirs is asked for,
    // so that taking in a large growth never keeps a key waiting.
    fm->growing = 1;
    preloadSome(fm);
    return true;
}

int64_t knownLength(const TFileMem* fm) {
    return fm->flen;
}
