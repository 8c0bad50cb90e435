// Lookups of lines in the slots, and the indexes that serve them.
#include "filemem/block_index.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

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
    return fm->binfo[fm->inslots[fm->inslotsat]].first;
}

namespace {

// Takes entry i of the count in inslots out, moving the fewer entries on either side of it.
void TakeEntry(TFileMem* fm, uint32_t count, uint32_t i) {
    uint32_t* e = fm->inslots + fm->inslotsat;
    if (i < count / 2) {
        std::copy_backward(e, e + i, e + i + 1);
        ++fm->inslotsat;
    } else {
        std::copy(e + i + 1, e + count, e + i);
    }
}

// Puts a into inslots before entry j of the count, moving the fewer entries on either side
// where that side has room; with none left on the side, the entries are centred first (there
// is always room for one more: count is below bdatcap, the room twice that).
void PutEntry(TFileMem* fm, uint32_t count, uint32_t j, uint32_t a) {
    const uint32_t room = 2 * fm->bdatcap;
    const bool front = j < count / 2;
    if ((front && fm->inslotsat == 0) || (!front && fm->inslotsat + count == room)) {
        const uint32_t at = (room - count) / 2;
        std::memmove(fm->inslots + at, fm->inslots + fm->inslotsat, count * sizeof *fm->inslots);
        fm->inslotsat = at;
    }
    if (front) {
        uint32_t* e = fm->inslots + --fm->inslotsat;
        std::copy(e + 1, e + 1 + j, e);
    } else {
        uint32_t* e = fm->inslots + fm->inslotsat;
        std::copy_backward(e + j, e + count, e + count + 1);
    }
    fm->inslots[fm->inslotsat + j] = a;
}

}  // namespace

void NoteSlotLoaded(TFileMem* fm, uint32_t s, bool hadold, uint32_t old, uint32_t a) {
    // inslots holds one entry per slot with a block; the slot being filled is counted in
    // nslots already, but its entry exists only when it held a block before.
    uint32_t count = fm->nslots - (hadold ? 0 : 1);
    if (hadold) {
        const uint32_t* begin = fm->inslots + fm->inslotsat;
        TakeEntry(fm, count,
                  static_cast<uint32_t>(std::lower_bound(begin, begin + count, old) - begin));
        --count;
        if (fm->slotof[old] == static_cast<int32_t>(s)) {
            fm->slotof[old] = -1;
            const uint32_t* left = fm->inslots + fm->inslotsat;
            if (std::binary_search(left, left + count, old)) {  // held twice: the other one
                for (uint32_t t = 0; t < fm->nslots; ++t) {
                    if (t != s && fm->bdat[t] && fm->bdat[t]->blockno == old) {
                        fm->slotof[old] = static_cast<int32_t>(t);
                        break;
                    }
                }
            }
        }
    }
    const uint32_t* begin = fm->inslots + fm->inslotsat;
    PutEntry(fm, count, static_cast<uint32_t>(std::upper_bound(begin, begin + count, a) - begin),
             a);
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
