// Lookups of lines in the slots, and the indexes that serve them.
#include "filemem/block_index.h"

#include <algorithm>
#include <cstdlib>

namespace {

bool HoldsLine(const BlockInfo& b, int32_t line) {
    return line >= b.first && line - b.first < b.lines;
}

}  // namespace

int32_t LastLineOf(const BlockInfo& b) {
    return b.first + b.lines - 1;
}

int64_t BlockStart(const TFileMem* fm, uint32_t a) {
    return a < fm->nblocks ? fm->binfo[a].offset : fm->nextofs;
}

int32_t BlockFirst(const TFileMem* fm, uint32_t a) {
    if (a < fm->nblocks) return fm->binfo[a].first;
    return fm->nblocks ? LastLineOf(fm->binfo[fm->nblocks - 1]) + 1 : 1;
}

int32_t blockOfLine(TFileMem* fm, int32_t line) {
    if (line < 1 || fm->nblocks == 0) return -1;
    if (line > LastLineOf(fm->binfo[fm->nblocks - 1])) return -1;
    // Lines are mostly asked for one after another: the last block or the one after it.
    uint32_t h = fm->hint;
    if (h < fm->nblocks && HoldsLine(fm->binfo[h], line)) return static_cast<int32_t>(h);
    if (h + 1 < fm->nblocks && HoldsLine(fm->binfo[h + 1], line)) {
        fm->hint = h + 1;
        return static_cast<int32_t>(h + 1);
    }
    // The last record whose first line is not after line.
    const BlockInfo* begin = fm->binfo;
    const BlockInfo* end = fm->binfo + fm->nblocks;
    const BlockInfo* at = std::upper_bound(
        begin, end, line, [](int32_t l, const BlockInfo& b) { return l < b.first; });
    uint32_t k = static_cast<uint32_t>(at - begin) - 1;
    fm->hint = k;
    return static_cast<int32_t>(k);
}

int32_t firstLoadedLine(TFileMem* fm) {
    if (fm->nslots == 0) return 0;
    return fm->binfo[fm->inslots[0]].first;
}

void NoteSlotLoaded(TFileMem* fm, uint32_t s, bool hadold, uint32_t old, uint32_t a) {
    // inslots holds one entry per slot with a block; the slot being filled is counted in
    // nslots already, but its entry exists only when it held a block before.
    uint32_t count = fm->nslots - (hadold ? 0 : 1);
    uint32_t* begin = fm->inslots;
    if (hadold) {
        uint32_t* at = std::lower_bound(begin, begin + count, old);
        std::copy(at + 1, begin + count, at);
        --count;
        if (fm->slotof[old] == static_cast<int32_t>(s)) {
            fm->slotof[old] = -1;
            if (std::binary_search(begin, begin + count, old)) {  // held twice: the other one
                for (uint32_t t = 0; t < fm->nslots; ++t) {
                    if (t != s && fm->bdat[t] && fm->bdat[t]->blockno == old) {
                        fm->slotof[old] = static_cast<int32_t>(t);
                        break;
                    }
                }
            }
        }
    }
    uint32_t* at = std::upper_bound(begin, begin + count, a);
    std::copy_backward(at, begin + count, begin + count + 1);
    *at = a;
    if (fm->slotof[a] < 0) fm->slotof[a] = static_cast<int32_t>(s);
}

bool GrowBlockTable(TFileMem* fm) {
    if (fm->nblocks < fm->binfocap) return true;
    // By a quarter: files of short lines have many more blocks than their length suggests, and
    // a table grown by five records at a time would be copied over and over.
    uint64_t cap = uint64_t{fm->binfocap} + std::max<uint32_t>(5, fm->binfocap / 4);
    if (cap > INT32_MAX) cap = INT32_MAX;
    if (cap <= fm->binfocap) return false;
    auto* binfo = static_cast<BlockInfo*>(std::realloc(fm->binfo, cap * sizeof *fm->binfo));
    if (!binfo) return false;
    fm->binfo = binfo;
    auto* slotof = static_cast<int32_t*>(std::realloc(fm->slotof, cap * sizeof *fm->slotof));
    if (!slotof) return false;
    fm->slotof = slotof;
    for (uint64_t k = fm->binfocap; k < cap; ++k) slotof[k] = -1;
    fm->binfocap = static_cast<uint32_t>(cap);
    return true;
}
