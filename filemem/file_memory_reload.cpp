// fetchLine: a line and the screenful after it, refilling half of the slots at a time with the
// blocks around it when they are not in memory.
#include "filemem/file_memory_reload.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "base/fatal.h"
#include "filemem/block_index.h"
#include "filemem/block_reading.h"
#include "filemem/file_memory_record.h"

namespace {

// A run of slots that is refilled as one.
struct Half {
    uint32_t from, n;
};

// With a single slot both halves are that slot.
Half Lower(const TFileMem* fm) {
    return fm->nslots == 1 ? Half{0, 1} : Half{0, fm->nslots / 2};
}
Half Upper(const TFileMem* fm) {
    uint32_t h = fm->nslots / 2;
    return Half{h, fm->nslots - h};
}
bool Same(Half x, Half y) {
    return x.from == y.from && x.n == y.n;
}

uint32_t BlockIn(const TFileMem* fm, uint32_t slot) {
    return fm->bdat[slot]->blockno;
}
int64_t OffsetIn(const TFileMem* fm, uint32_t slot) {
    return fm->binfo[BlockIn(fm, slot)].offset;
}

bool HalfHolds(const TFileMem* fm, Half half, uint32_t block) {
    for (uint32_t s = half.from; s < half.from + half.n; ++s)
        if (BlockIn(fm, s) == block) return true;
    return false;
}

// Blocks start, start + 1 ... into the slots of half, in order. A block not known yet is read
// where the last known one ends, so a run may reach past the known part of the file; it stops
// at the end of the file.
void LoadRun(TFileMem* fm, Half half, uint32_t start) {
    for (uint32_t i = 0; i < half.n; ++i) {
        uint32_t a = start + i;
        uint32_t s = half.from + i;
        if (a > fm->nblocks) break;
        if (BlockIn(fm, s) == a && a < fm->nblocks) continue;  // there already
        int result = readblock(fm, a, s, BlockStart(fm, a));
        if (result == RB_NOMEM) FatalOnScreen("Speichermangel beim Nachladen.\n");
        if (result != RB_DONE) break;
    }
}

uint32_t RunEndingAt(uint32_t k, uint32_t n) {
    return k >= n - 1 ? k - (n - 1) : 0;
}

// The line lies before every line in memory: the half holding the later part of the file
// takes the blocks that end with the line's block.
void LoadBackward(TFileMem* fm, uint32_t k) {
    uint32_t h = fm->nslots / 2;
    Half half = OffsetIn(fm, h) >= OffsetIn(fm, 0) ? Upper(fm) : Lower(fm);
    LoadRun(fm, half, RunEndingAt(k, half.n));
}

// The screen from the line runs past the last line in memory, or into a gap: the half holding
// the earlier part of the file takes the blocks from the first one missing. False when that
// would only throw out the line itself (a single slot).
bool LoadForward(TFileMem* fm, int32_t line) {
    uint32_t h = fm->nslots / 2;
    Half half = OffsetIn(fm, h) > OffsetIn(fm, 0) ? Lower(fm) : Upper(fm);
    int32_t k = blockOfLine(fm, line);
    uint32_t start = fm->nblocks;  // beyond what is known: the next new block
    if (k >= 0 && fm->slotof[k] >= 0) {
        Half other = Same(half, Lower(fm)) ? Upper(fm) : Lower(fm);
        if (HalfHolds(fm, half, static_cast<uint32_t>(k))) {
            if (Same(half, other)) return false;
            if (!HalfHolds(fm, other, static_cast<uint32_t>(k))) half = other;  // keep the line
        }
        start = static_cast<uint32_t>(k);
        while (start < fm->nblocks && fm->slotof[start] >= 0) ++start;
    } else if (k >= 0) {
        start = static_cast<uint32_t>(k);
    }
    LoadRun(fm, half, start);
    return true;
}

// The line lies among the lines in memory, but not all of the screen after it is there: the
// half nearer to it stays, the other takes a run next to it around the line's block.
void LoadJump(TFileMem* fm, int32_t line, uint32_t k) {
    uint32_t h = fm->nslots / 2;
    int64_t d0 = std::llabs(int64_t{line} - fm->binfo[BlockIn(fm, 0)].first);
    int64_t dh = std::llabs(int64_t{line} - fm->binfo[BlockIn(fm, h)].first);
    bool keeplower = d0 <= dh;
    Half refill = keeplower ? Upper(fm) : Lower(fm);
    uint32_t kept = BlockIn(fm, keeplower ? 0 : h);
    uint32_t start = fm->nslots > 1 && kept > k ? RunEndingAt(k, refill.n) : k;
    LoadRun(fm, refill, start);
}

// One refill by the case that the line's position calls for. False when none can help.
bool Reload(TFileMem* fm, int32_t line) {
    if (line < firstLoadedLine(fm)) {
        LoadBackward(fm, static_cast<uint32_t>(blockOfLine(fm, line)));
        return true;
    }
    if (int64_t{lastLoadedLine(fm)} - fm->lookahead < line) return LoadForward(fm, line);
    LoadJump(fm, line, static_cast<uint32_t>(blockOfLine(fm, line)));
    return true;
}

// How far the loading has come for line: each block learnt and the end of the file found
// count for more than the lines after it that may have been lost on the way, so that every
// refill that counts raises it, and it cannot rise for ever.
int64_t Progress(TFileMem* fm, int32_t line, int want) {
    int64_t cover = 0;
    while (cover <= want && line + cover <= INT32_MAX &&
           isLoaded(fm, static_cast<int32_t>(line + cover), 0))
        ++cover;
    int64_t learnt = int64_t{fm->nblocks} * 2 + (fm->lastline >= 0 ? 1 : 0);
    return learnt * (want + 2) + cover;
}

// The loading behind fetchLine: true when line exists, with as much of the screen after it in
// memory as the slots can hold.
bool LoadFor(TFileMem* fm, int32_t line) {
    if (line < 1) return false;
    bool direct = false;
    for (;;) {
        if (fm->lastline >= 0 && line > fm->lastline) return false;
        int want = fm->lookahead > 0 ? fm->lookahead : 0;
        if (fm->lastline >= 0 && fm->lastline - line < want) want = fm->lastline - line;
        if (isLoaded(fm, line, want)) return true;
        // The slots first fill as the constructor of old would have filled them, or as they
        // would have for the longer file.
        if (fm->preloading || fm->growing) {
            preloadFor(fm, line, want);
            continue;
        }
        int64_t before = Progress(fm, line, want);
        if (Reload(fm, line) && Progress(fm, line, want) > before) continue;
        // The usual refill got nowhere (one slot, a screen over more blocks than a half holds,
        // or the blocks it brought were there already): once, the larger half takes the
        // line's block and those after it. Then the line comes with what there is after it.
        if (direct) break;
        direct = true;
        int32_t k = blockOfLine(fm, line);
        if (k < 0) break;
        LoadRun(fm, Upper(fm), static_cast<uint32_t>(k));
        if (Progress(fm, line, want) <= before) break;
    }
    return true;
}

}  // namespace

LineRef fetchLine(TFileMem* fm, int32_t line) {
    fm->curline = line;
    if (!LoadFor(fm, line)) return NO_LINE;
    return getLine(fm, line);
}

void seekLine(TFileMem* fm, int32_t line) {
    fm->curline = line;
    fm->skim = 1;
    LoadFor(fm, line);
    fm->skim = 0;
    fm->aheadlen = 0;  // the file may change before the next walk
}

WalkBlock walkBlockOf(TFileMem* fm, int32_t line, const CellRun* run) {
    // The sieve reads the pieces as the blocks read them: undecided, they are plain ASCII so far.
    const bool utf8 = fm->encoding == TextEncoding::Utf8;
    if (run && (fm->sieve.run.n == 0 || !SameRun(fm->sieve.run, *run) || fm->sieve.utf8 != utf8)) {
        fm->sieve = MakePieceSieve(*run, utf8);
        for (uint32_t s = 0; s < fm->nslots; ++s)
            if (fm->owed[s] == OWED_SIEVED) fm->owed[s] = OWED_COUNTED;  // sieved for another run
    }
    if (!isLoaded(fm, line, 0)) {
        fm->curline = line;
        fm->skim = fm->sieving = run != nullptr;
        LoadFor(fm, line);
        fm->skim = fm->sieving = 0;
    }
    const int32_t k = blockOfLine(fm, line);
    if (k < 0 || fm->slotof[k] < 0) return WalkBlock{nullptr, 0, 0, false};
    const auto s = static_cast<uint32_t>(fm->slotof[k]);
    if (run && fm->owed[s] && sievedOut(fm, s)) {
        // As blockLinesOf: the record says which lines there are, and a block read again from
        // a changed file may have fewer.
        const BlockInfo& info = fm->binfo[k];
        ++fm->npassed;
        return WalkBlock{nullptr, info.first, std::min<uint32_t>(info.lines, fm->bdat[s]->nlines),
                         true};
    }
    const BlockLines b = blockLinesOf(fm, line);
    return WalkBlock{b.block, b.first, b.count, false};
}

void endWalk(TFileMem* fm) {
    fm->aheadlen = 0;
}

uint64_t blocksPassedOver(const TFileMem* fm) {
    return fm->npassed;
}
