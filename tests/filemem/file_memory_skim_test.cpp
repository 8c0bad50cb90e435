// The two ways the file memory saves work without changing what it holds: End of Text counts
// the lines of the blocks it passes over instead of making their cells, and the program's
// start loads only the first screen at once, the rest of the first blocks while it waits for
// keys. Each is held against the plain way on the same file: the same blocks in the same
// slots, the same line numbers, the same cells.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/program_state.h"
#include "block_helpers.h"
#include "file_fixtures.h"

namespace {

constexpr int kLookahead = 25;
constexpr int32_t kEnd = 2147483600;  // where the viewer's End of Text goes

// What a file memory holds: its block records, which block each slot has, and the cells of
// every line in memory (asking for them makes the cells of a counted block).
struct Holding {
    int32_t lastline;
    uint32_t nslots;
    std::vector<int64_t> offsets;
    std::vector<int32_t> firsts;
    std::vector<uint32_t> slots;
    std::vector<std::string> cells;
};

Holding HoldingOf(TFileMem* fm) {
    Holding h{lastline(fm), slotsInUse(fm), {}, {}, {}, {}};
    for (uint32_t k = 0; k < fm->nblocks; ++k) {
        h.offsets.push_back(fm->binfo[k].offset);
        h.firsts.push_back(fm->binfo[k].first);
    }
    for (uint32_t s = 0; s < fm->nslots; ++s) h.slots.push_back(fm->bdat[s]->blockno);
    for (uint32_t s = 0; s < fm->nslots; ++s) {
        const BlockInfo& b = fm->binfo[fm->bdat[s]->blockno];
        for (int32_t l = b.first; l < b.first + b.lines; ++l) {
            const LineRef ref = getLine(fm, l);
            h.cells.push_back(std::string(reinterpret_cast<const char*>(ref.text ? ref.text : 0),
                                          ref.text ? static_cast<size_t>(ref.len) : 0));
        }
    }
    return h;
}

void ExpectSameHolding(const Holding& want, const Holding& got, const std::string& what) {
    EXPECT_EQ(got.lastline, want.lastline) << what;
    EXPECT_EQ(got.nslots, want.nslots) << what;
    EXPECT_EQ(got.offsets, want.offsets) << what;
    EXPECT_EQ(got.firsts, want.firsts) << what;
    EXPECT_EQ(got.slots, want.slots) << what;
    ASSERT_EQ(got.cells.size(), want.cells.size()) << what;
    for (size_t k = 0; k < want.cells.size(); ++k)
        ASSERT_EQ(got.cells[k], want.cells[k]) << what << ", line " << k << " in memory";
}

// The view's walk to the end of the text: block after block, as far as the file goes.
void WalkToTheEnd(TFileMem* fm, bool seek) {
    while (lastline(fm) < 1) {
        const int32_t before = lastLoadedLine(fm);
        if (seek) {
            seekLine(fm, before + 1);
        } else {
            (void)fetchLine(fm, before + 1);
        }
        if (lastline(fm) < 1 && lastLoadedLine(fm) <= before) break;
    }
    (void)fetchLine(fm, lastline(fm) > 0 ? lastline(fm) : kEnd);
}

std::string Prose(size_t bytes) {
    std::string text;
    for (int n = 1; text.size() < bytes; ++n) text += NumberedLine(n) + " and more words\n";
    return text;
}
std::string Code(size_t bytes) {
    std::string text;
    for (int n = 1; text.size() < bytes; ++n)
        text += std::string(static_cast<size_t>(n % 4), '\t') + NumberedLine(n) + "\n";
    return text;
}
std::string ShortLines(size_t bytes) {
    std::string text;
    for (int n = 1; text.size() < bytes; ++n) text += n % 3 ? "\n" : "x\r\n";
    return text;
}
std::string LongLines(size_t bytes) {
    std::string text;
    for (int n = 1; text.size() < bytes; ++n) text += std::string(30000, 'a' + n % 26) + "\n";
    return text;
}

struct Case {
    const char* name;
    std::string (*make)(size_t);
    int wrap;
};
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class Skim : public testing::TestWithParam<Case> {
protected:
    void SetUp() override { state.screen = SCREEN_GEOMETRY; }
    void TearDown() override { pc::ResetFarHeap(pc::kDefaultFarHeap); }
};

TEST_P(Skim, EndOfTextHoldsWhatTheLoadsOfEveryBlockHold) {
    const TempFile file(GetParam().make(3u << 20));
    Holding want, got;
    for (bool seek : {false, true}) {
        pc::ResetFarHeap(HeapForSlots(24));
        TFileMem* fm = NewTFileMem(nullptr, file.fd(), kLookahead, GetParam().wrap, kBlockSize);
        WalkToTheEnd(fm, seek);
        (seek ? got : want) = HoldingOf(fm);
        destroy(fm, 1);
    }
    ASSERT_GT(want.lastline, 0);
    ExpectSameHolding(want, got, GetParam().name);
}

// After the walk, going back up the file reloads the blocks that were only counted, and they
// show as they would have.
TEST_P(Skim, BackFromTheEndShowsTheSameLines) {
    const TempFile file(GetParam().make(2u << 20));
    std::vector<std::string> want, got;
    for (bool seek : {false, true}) {
        pc::ResetFarHeap(HeapForSlots(12));
        TFileMem* fm = NewTFileMem(nullptr, file.fd(), kLookahead, GetParam().wrap, kBlockSize);
        WalkToTheEnd(fm, seek);
        std::vector<std::string>& lines = seek ? got : want;
        for (int32_t l = lastline(fm); l >= 1; l -= 997) lines.push_back(Chars(fetchLine(fm, l)));
        destroy(fm, 1);
    }
    EXPECT_EQ(got, want) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Texts, Skim,
                         testing::Values(Case{"prose", Prose, 0}, Case{"code", Code, 0},
                                         Case{"short lines", ShortLines, 0},
                                         Case{"long lines", LongLines, 0},
                                         Case{"prose, column wrap", Prose, 1},
                                         Case{"long lines, word wrap", LongLines, 2}),
                         [](const testing::TestParamInfo<Case>& param) {
                             std::string name = param.param.name;
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

TEST(SkimReads, EndOfTextMakesTheCellsOfTheLastScreenOnly) {
    state.screen = SCREEN_GEOMETRY;
    const TempFile file(Prose(4u << 20));
    pc::ResetFarHeap(HeapForSlots(24));
    TFileMem* fm = NewTFileMem(nullptr, file.fd(), kLookahead, 0, kBlockSize);
    WalkToTheEnd(fm, true);
    uint32_t owed = 0;
    for (uint32_t s = 0; s < fm->nslots; ++s) owed += fm->owed[s];
    // The slots hold the last blocks of the file; one or two of them are on the screen.
    EXPECT_GE(owed, fm->nslots - 4);
    EXPECT_LT(owed, fm->nslots);
    destroy(fm, 1);
    pc::ResetFarHeap(pc::kDefaultFarHeap);
}

TEST(SkimReads, CountedBlockOfAFileThatShrankHasNoLines) {
    state.screen = SCREEN_GEOMETRY;
    const TempFile file(Prose(2u << 20));
    pc::ResetFarHeap(HeapForSlots(12));
    TFileMem* fm = NewTFileMem(nullptr, file.fd(), kLookahead, 0, kBlockSize);
    WalkToTheEnd(fm, true);
    file.Truncate(1u << 20);
    // A block counted on the way whose piece the file has lost: asked for, it has no lines,
    // and the tables stay whole.
    int lost = 0;
    for (uint32_t s = 0; s < fm->nslots; ++s) {
        const BlockInfo& b = fm->binfo[fm->bdat[s]->blockno];
        if (!fm->owed[s] || b.offset < (1 << 20)) continue;
        EXPECT_EQ(getLine(fm, b.first).len, 0);
        EXPECT_FALSE(fm->owed[s]);
        ++lost;
    }
    EXPECT_GT(lost, 0);
    EXPECT_EQ(fetchLine(fm, 1).text != nullptr, true);
    destroy(fm, 1);
    pc::ResetFarHeap(pc::kDefaultFarHeap);
}

// The program's start: the first screen at once, the rest of the first blocks later, in steps
// or all at once when a line beyond them is asked for; in the end the same as loading them all
// at the start, even when something else took far memory meanwhile.
class Preload : public testing::Test {
protected:
    void SetUp() override { state.screen = SCREEN_GEOMETRY; }
    void TearDown() override { pc::ResetFarHeap(pc::kDefaultFarHeap); }
    Holding Loaded(const TempFile& file, size_t heap) {
        pc::ResetFarHeap(heap);
        TFileMem* fm = NewTFileMem(nullptr, file.fd(), kLookahead, 0, kBlockSize);
        Holding h = HoldingOf(fm);
        destroy(fm, 1);
        return h;
    }
};

TEST_F(Preload, FirstScreenReadsOneBlockOfALargeFile) {
    const TempFile file(Prose(8u << 20));
    pc::ResetFarHeap(pc::kDefaultFarHeap);
    TFileMem* fm = OpenTFileMem(nullptr, file.fd(), kLookahead, 0, kBlockSize);
    EXPECT_EQ(slotsInUse(fm), 1u);
    EXPECT_TRUE(isLoaded(fm, 1, kLookahead));
    EXPECT_EQ(lastline(fm), -1);
    destroy(fm, 1);
}

TEST_F(Preload, FirstScreenOverSeveralBlocksOrAShortFile) {
    // Lines longer than a piece: the first screen needs many blocks. A file of a few lines
    // over two blocks: its end must be known at once, for the start to put its last line on
    // the margin row.
    const TempFile longlines(LongLines(2u << 20));
    const TempFile twoblocks(std::string(20000, 'x') + "\n");
    for (const TempFile* file : {&longlines, &twoblocks}) {
        pc::ResetFarHeap(pc::kDefaultFarHeap);
        TFileMem* fm = OpenTFileMem(nullptr, file->fd(), kLookahead, 0, kBlockSize);
        EXPECT_TRUE(isLoaded(fm, 1, kLookahead) || lastline(fm) > 0);
        destroy(fm, 1);
    }
    pc::ResetFarHeap(pc::kDefaultFarHeap);
    TFileMem* fm = OpenTFileMem(nullptr, twoblocks.fd(), kLookahead, 0, kBlockSize);
    EXPECT_EQ(lastline(fm), 2);
    destroy(fm, 1);
}

TEST_F(Preload, StepsEndAsTheConstructorEnds) {
    const TempFile file(Prose(4u << 20));
    const size_t heap = HeapForSlots(100);
    const Holding want = Loaded(file, heap);
    pc::ResetFarHeap(heap);
    TFileMem* fm = OpenTFileMem(nullptr, file.fd(), kLookahead, 0, kBlockSize);
    int steps = 0;
    while (preloadSome(fm)) ++steps;
    EXPECT_GT(steps, 1);
    ExpectSameHolding(want, HoldingOf(fm), "in steps");
    destroy(fm, 1);
}

TEST_F(Preload, LineBeyondThePreloadWaitsForIt) {
    const TempFile file(Prose(4u << 20));
    const size_t heap = HeapForSlots(100);
    Holding want, got;
    for (bool open : {false, true}) {
        pc::ResetFarHeap(heap);
        TFileMem* fm = open ? OpenTFileMem(nullptr, file.fd(), kLookahead, 0, kBlockSize)
                            : NewTFileMem(nullptr, file.fd(), kLookahead, 0, kBlockSize);
        (void)fetchLine(fm, 60000);  // past what the preload holds
        while (preloadSome(fm)) {
        }
        (open ? got : want) = HoldingOf(fm);
        destroy(fm, 1);
    }
    ExpectSameHolding(want, got, "a line far ahead first");
}

TEST_F(Preload, FarMemoryTakenMeanwhileChangesNothing) {
    const TempFile file(Prose(4u << 20));
    // The smallest heap that holds 60 slots: a few bytes taken by others would cost a slot.
    size_t low = HeapForSlots(59), heap = HeapForSlots(61);
    while (heap - low > 1) {
        const size_t mid = low + (heap - low) / 2;
        (Loaded(file, mid).nslots >= 60 ? heap : low) = mid;
    }
    const Holding want = Loaded(file, heap);
    ASSERT_EQ(want.nslots, 60u);
    ASSERT_EQ(Loaded(file, heap - 4000).nslots, 59u);
    pc::ResetFarHeap(heap);
    TFileMem* fm = OpenTFileMem(nullptr, file.fd(), kLookahead, 0, kBlockSize);
    void* view = farmalloc(4000);  // what the view and the rest take after the file memory
    while (preloadSome(fm)) {
    }
    ExpectSameHolding(want, HoldingOf(fm), "with far memory taken after the start");
    destroy(fm, 1);
    farfree(view);
}

}  // namespace
