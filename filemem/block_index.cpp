// Lookups of lines in the slots, and the indexes that serve them.
#include <algorithm>
#include <cstdlib>

#include "filemem/file_memory_record.h"

namespace {

constexpr LineRef kNoLine{0, nullptr};

bool HoldsLine(const BlockInfo& b, int32_t line) {
    return line >= b.first && line - b.first < b.lines;
}

int32_t LastLineOf(const BlockInfo& b) {
    return b.first + b.lines - 1;
}

}  // namespace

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

int32_t slotOfLine(TFileMem* fm, int32_t line) {
    int32_t k = blockOfLine(fm, line);
    return k < 0 ? -1 : fm->slotof[k];
}

LineRef getLine(TFileMem* fm, int32_t line) {
    int32_t k = blockOfLine(fm, line);
    if (k < 0 || fm->slotof[k] < 0) return kNoLine;
    // The record, not the block, says which lines the block has: a block read again from a
    // file that changed may have parsed into fewer lines, and gives the empty line for those.
    return ::line(fm->bdat[fm->slotof[k]], static_cast<uint32_t>(line - fm->binfo[k].first));
}

BlockLines blockLinesOf(TFileMem* fm, int32_t line) {
    int32_t k = blockOfLine(fm, line);
    if (k < 0 || fm->slotof[k] < 0) return BlockLines{nullptr, 0, 0};
    TBlock* b = fm->bdat[fm->slotof[k]];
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
    return LastLineOf(fm->binfo[fm->inslots[fm->nslots - 1]]);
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
