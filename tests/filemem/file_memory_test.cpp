// The file memory: random access to the display lines of a file, in as much memory as the far
// heap gives, refilling half of its slots when a line is asked for that is not there.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "base/program_state.h"
#include "block_helpers.h"
#include "file_fixtures.h"

namespace {

constexpr int kLookahead = 25;

class FileMemory : public testing::Test {
protected:
    void SetUp() override {
        state.screen = SCREEN_GEOMETRY;
        pc::ResetFarHeap(pc::kDefaultFarHeap);
    }
    void TearDown() override {
        destroy(fm, 1);
        pc::ResetFarHeap(pc::kDefaultFarHeap);
    }
    TFileMem* Open(const TempFile& file, size_t heap, int wrap = 0) {
        pc::ResetFarHeap(heap);
        fm = NewTFileMem(nullptr, file.fd(), kLookahead, wrap, kBlockSize);
        return fm;
    }
    TFileMem* fm = nullptr;
};

// The slot indexes agree with the slots, and the block table with itself.
void ExpectConsistent(TFileMem* fm) {
    std::vector<uint32_t> held;
    for (uint32_t s = 0; s < fm->nslots; ++s) held.push_back(fm->bdat[s]->blockno);
    std::sort(held.begin(), held.end());
    const uint32_t* entries = fm->inslots + fm->inslotsat;
    EXPECT_EQ(held, std::vector<uint32_t>(entries, entries + fm->nslots));
    for (uint32_t k = 0; k < fm->nblocks; ++k) {
        bool inmemory = std::binary_search(held.begin(), held.end(), k);
        if (!inmemory) {
            EXPECT_EQ(fm->slotof[k], -1) << "block " << k;
        } else {
            ASSERT_GE(fm->slotof[k], 0) << "block " << k;
            EXPECT_EQ(fm->bdat[fm->slotof[k]]->blockno, k) << "block " << k;
        }
        if (k == 0) {
            EXPECT_EQ(fm->binfo[0].offset, 0);
            EXPECT_EQ(fm->binfo[0].first, 1);
        } else {
            EXPECT_GT(fm->binfo[k].offset, fm->binfo[k - 1].offset);
            EXPECT_EQ(fm->binfo[k].first, fm->binfo[k - 1].first + fm->binfo[k - 1].lines);
        }
    }
}

// Whether the slots hold line, asked of every slot in turn.
bool HeldBySomeSlot(TFileMem* fm, int32_t line) {
    for (uint32_t s = 0; s < fm->nslots; ++s) {
        const BlockInfo& b = fm->binfo[fm->bdat[s]->blockno];
        if (line >= b.first && line < b.first + b.lines) return true;
    }
    return false;
}

TEST_F(FileMemory, EmptyFileEndsTheProgramWithCodeZero) {
    TempFile file("");
    EXPECT_EXIT(Open(file, pc::kDefaultFarHeap), testing::ExitedWithCode(0),
                "^vexo: File has 0 bytes\\.\n$");
}

TEST_F(FileMemory, FileThatFitsIsReadAtOnceAndNeverAgain) {
    TempFile file(NumberedText(3000));
    Open(file, pc::kDefaultFarHeap);
    EXPECT_EQ(lastline(fm), 3000);
    EXPECT_EQ(lastLoadedLine(fm), 3000);
    const uint64_t reads = fileReads(fm), loads = blockLoads(fm);
    for (int32_t top : {1, 2000, 17, 2990, 3000, 1, 1500}) {
        EXPECT_EQ(Chars(fetchLine(fm, top)), NumberedLine(top));
        for (int32_t k = 1; k <= kLookahead && top + k <= 3000; ++k)
            EXPECT_EQ(Chars(nextLine(fm)), NumberedLine(top + k));
    }
    EXPECT_EQ(fileReads(fm), reads);
    EXPECT_EQ(blockLoads(fm), loads);
}

TEST_F(FileMemory, LinesOutsideTheFileAreEmpty) {
    TempFile file(NumberedText(100));
    Open(file, pc::kDefaultFarHeap);
    for (int32_t line : {0, -1, -2147483647, 101, 2147483600}) {
        LineRef r = fetchLine(fm, line);
        EXPECT_EQ(r.len, 0) << line;
        EXPECT_EQ(r.text, nullptr) << line;
        EXPECT_FALSE(isLoaded(fm, line, 0)) << line;
    }
    EXPECT_EQ(Chars(fetchLine(fm, 100)), NumberedLine(100));
    EXPECT_EQ(nextLine(fm).text, nullptr);
}

TEST_F(FileMemory, MissingFinalLineFeedStillEndsTheLastLine) {
    TempFile file("one\ntwo");
    Open(file, pc::kDefaultFarHeap);
    EXPECT_EQ(lastline(fm), 2);
    EXPECT_EQ(Chars(fetchLine(fm, 2)), "two");
}

TEST_F(FileMemory, WrapModeReachesTheBlocks) {
    TempFile file(std::string(200, 'w') + "\nend\n");
    Open(file, pc::kDefaultFarHeap, 1);
    EXPECT_EQ(lastline(fm), 4);
    EXPECT_EQ(fetchLine(fm, 1).len, 160);
    EXPECT_EQ(fetchLine(fm, 3).len, 80);
    EXPECT_EQ(Chars(fetchLine(fm, 4)), "end");
}

TEST_F(FileMemory, EmptyLinesFindTheirLastLineOnlyInTheBlockHoldingIt) {
    TempFile file(std::string(32768, '\n'));
    // Forty blocks of 509 lines: from the 33rd on every piece reaches the end of the file, but
    // none of them holds its last line.
    Open(file, HeapForSlots(40));
    ASSERT_EQ(slotsInUse(fm), 40u);
    EXPECT_EQ(fm->binfo[39].offset, 39 * 509);
    EXPECT_EQ(lastLoadedLine(fm), 40 * 509);
    EXPECT_EQ(lastline(fm), -1);
    EXPECT_EQ(fetchLine(fm, 32768).text, nullptr);  // an empty line: the empty reference
    EXPECT_EQ(lastline(fm), 32768);
    EXPECT_EQ(fm->nblocks, 65u);  // 64 blocks of 509 lines and one of 192
    EXPECT_EQ(fetchLine(fm, 32769).len, 0);
    EXPECT_TRUE(isLoaded(fm, 32768, 0));
    ExpectConsistent(fm);
}

TEST_F(FileMemory, AllEmptyLinesFitInTheDefaultHeap) {
    TempFile file(std::string(32768, '\n'));
    Open(file, pc::kDefaultFarHeap);
    EXPECT_EQ(lastline(fm), 32768);
    EXPECT_EQ(fm->nblocks, 65u);
    EXPECT_EQ(fm->nslots, 65u);
}

TEST_F(FileMemory, NextLineAfterAFetchReadsNothing) {
    TempFile file(NumberedText(40000));
    Open(file, HeapForSlots(4));
    ASSERT_EQ(slotsInUse(fm), 4u);
    for (int32_t line : {30000, 12345, 1, 39975}) {
        EXPECT_EQ(Chars(fetchLine(fm, line)), NumberedLine(line));
        const uint64_t reads = fileReads(fm);
        for (int32_t k = 1; k <= kLookahead; ++k)
            EXPECT_EQ(Chars(nextLine(fm)), NumberedLine(line + k));
        EXPECT_EQ(fileReads(fm), reads);
        EXPECT_TRUE(isLoaded(fm, line, kLookahead));
    }
}

TEST_F(FileMemory, StartAfterTheEndRefillsTheHalfWithTheLaterBlocks) {
    TempFile file(NumberedText(40000));
    Open(file, HeapForSlots(8));
    ASSERT_EQ(slotsInUse(fm), 8u);
    EXPECT_EQ(fetchLine(fm, 2147483600).len, 0);  // beyond the end: reads to the end
    ASSERT_EQ(lastline(fm), 40000);
    EXPECT_EQ(Chars(fetchLine(fm, 39990)), NumberedLine(39990));
    const uint32_t last = fm->nblocks - 1;
    auto blocks = [&] {
        std::vector<uint32_t> b;
        for (uint32_t s = 0; s < fm->nslots; ++s) b.push_back(fm->bdat[s]->blockno);
        return b;
    };
    std::vector<uint32_t> atend = blocks();
    EXPECT_NE(std::find(atend.begin(), atend.end(), last), atend.end());
    const bool upperlater = fm->binfo[atend[4]].offset >= fm->binfo[atend[0]].offset;

    EXPECT_EQ(Chars(fetchLine(fm, 1)), NumberedLine(1));
    std::vector<uint32_t> atstart = blocks();
    const uint32_t from = upperlater ? 4 : 0;
    for (uint32_t s = 0; s < 8; ++s) {
        if (s >= from && s < from + 4) {
            EXPECT_EQ(atstart[s], s - from) << "slot " << s;  // the first blocks of the file
        } else {
            EXPECT_EQ(atstart[s], atend[s]) << "slot " << s;  // the other half stays
        }
    }
    // Back to the end: now the half with the first blocks holds the earlier part of the file
    // and is the one refilled, from its first slot, until the file ends; the other half keeps
    // the blocks before the end.
    EXPECT_EQ(Chars(fetchLine(fm, 39990)), NumberedLine(39990));
    std::vector<uint32_t> again = blocks();
    EXPECT_EQ(again[from], last);
    for (uint32_t s = 0; s < 8; ++s) {
        if (s < from || s >= from + 4) {
            EXPECT_EQ(again[s], atstart[s]) << "slot " << s;
        }
    }
    ExpectConsistent(fm);
}

struct HeapCase {
    const char* name;
    uint32_t slots;
    size_t heap;  // 0: just enough for the slots
};

class Reloads : public FileMemory, public testing::WithParamInterface<HeapCase> {
protected:
    static constexpr int32_t kLines = 40000;
    void SetUp() override {
        FileMemory::SetUp();
        file = std::make_unique<TempFile>(NumberedText(kLines));
        const HeapCase& c = GetParam();
        Open(*file, c.heap ? c.heap : HeapForSlots(c.slots));
        ASSERT_EQ(slotsInUse(fm), GetParam().slots);
    }
    // The screen from top: the line itself always; of the lines after it, each is either
    // right or, where memory is too small to hold the screen, missing; never another line.
    void ExpectScreen(int32_t top) {
        ASSERT_EQ(Chars(fetchLine(fm, top)), NumberedLine(top)) << "top " << top;
        int32_t missing = 0;
        for (int32_t k = 1; k <= kLookahead && top + k <= kLines; ++k) {
            LineRef r = nextLine(fm);
            if (r.text == nullptr) {
                ++missing;
                continue;
            }
            ASSERT_EQ(Chars(r), NumberedLine(top + k)) << "top " << top << " +" << k;
        }
        if (GetParam().slots >= 4) {
            EXPECT_EQ(missing, 0) << "top " << top;
        }
    }
    std::unique_ptr<TempFile> file;
};

TEST_P(Reloads, ForwardOneScreenAtATime) {
    for (int32_t top = 1; top <= kLines; top += 23) ExpectScreen(top);
    EXPECT_EQ(lastline(fm), kLines);
    ExpectConsistent(fm);
}

TEST_P(Reloads, ForwardLoadsEachBlockAboutOnce) {
    const uint64_t loads = blockLoads(fm);
    for (int32_t top = 1; top <= kLines; top += 23) ExpectScreen(top);
    const uint64_t blocks = fm->nblocks;
    if (GetParam().slots >= 4) {
        EXPECT_LE(blockLoads(fm) - loads, blocks);
    }
}

TEST_P(Reloads, BackwardFromTheEnd) {
    fetchLine(fm, kLines);
    for (int32_t top = kLines; top >= 1; top -= 23) ExpectScreen(top);
    ExpectScreen(1);
    ExpectConsistent(fm);
}

TEST_P(Reloads, BackwardRowByRowAcrossBlocks) {
    ExpectScreen(9000);
    for (int32_t top = 9000; top >= 7000; --top) ExpectScreen(top);
    ExpectConsistent(fm);
}

TEST_P(Reloads, Jumps) {
    std::mt19937 rng(7);
    for (int round = 0; round < 150; ++round) {
        int32_t top = std::uniform_int_distribution<int32_t>(1, kLines)(rng);
        ExpectScreen(top);
        for (int32_t line = top; line <= std::min(top + 30, kLines); ++line)
            EXPECT_EQ(isLoaded(fm, line, 0), HeldBySomeSlot(fm, line)) << line;
        ExpectConsistent(fm);
        if (HasFatalFailure()) return;
    }
}

TEST_P(Reloads, GetLineLoadsNothing) {
    ExpectScreen(20000);
    const uint64_t reads = fileReads(fm);
    EXPECT_EQ(getLine(fm, 1).text, nullptr);
    EXPECT_EQ(Chars(getLine(fm, 20000)), NumberedLine(20000));
    EXPECT_EQ(fileReads(fm), reads);
}

INSTANTIATE_TEST_SUITE_P(Heaps, Reloads,
                         testing::Values(HeapCase{"OneSlot", 1, 0}, HeapCase{"TwoSlots", 2, 0},
                                         HeapCase{"ThreeSlots", 3, 0},
                                         HeapCase{"AsUnderDos", 16, 600 * 1024}),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(FileMemory, GapBetweenTwoRunsIsFilled) {
    // Slots hold the start and the end of the file; a screen in the middle of the start's
    // last block runs into blocks that neither run holds.
    TempFile file(NumberedText(40000));
    Open(file, HeapForSlots(4));
    fetchLine(fm, 40000);
    ASSERT_EQ(lastline(fm), 40000);
    fetchLine(fm, 39990);
    fetchLine(fm, 1);
    int32_t inend = fm->binfo[fm->nblocks - 1].first;
    // A line near the end of the run at the start, its screen past it.
    int32_t endofstart = 0;
    for (uint32_t s = 0; s < fm->nslots; ++s) {
        const BlockInfo& b = fm->binfo[fm->bdat[s]->blockno];
        if (b.first < inend) endofstart = std::max(endofstart, b.first + b.lines - 1);
    }
    int32_t line = endofstart - 5;
    EXPECT_EQ(Chars(fetchLine(fm, line)), NumberedLine(line));
    for (int32_t k = 1; k <= kLookahead; ++k)
        EXPECT_EQ(Chars(nextLine(fm)), NumberedLine(line + k));
    ExpectConsistent(fm);
}

TEST_F(FileMemory, JumpPastTheKnownBlocksReadsForward) {
    TempFile file(NumberedText(40000));
    Open(file, HeapForSlots(4));
    const uint32_t known = fm->nblocks;
    ASSERT_EQ(known, 4u);
    // Line 1 and the line after the known part: a jump load that must read new blocks.
    int32_t beyond = fm->binfo[known - 1].first + fm->binfo[known - 1].lines + 10;
    EXPECT_EQ(Chars(fetchLine(fm, beyond)), NumberedLine(beyond));
    EXPECT_GT(fm->nblocks, known);
    EXPECT_EQ(Chars(fetchLine(fm, 3)), NumberedLine(3));
    ExpectConsistent(fm);
}

TEST_F(FileMemory, LineNumbersStopAtTheLimit) {
    TempFile file(NumberedText(40000));
    Open(file, HeapForSlots(2));
    fm->linelimit = 30000;
    EXPECT_EQ(fetchLine(fm, 35000).len, 0);
    EXPECT_EQ(lastline(fm), 30000);
    EXPECT_EQ(Chars(fetchLine(fm, 30000)), NumberedLine(30000));
    EXPECT_EQ(fetchLine(fm, 30001).len, 0);
}

TEST_F(FileMemory, NoRecordGivesNoFileMemory) {
    TempFile file("x\n");
    pc::ResetFarHeap(sizeof(TFileMem) / 2);
    EXPECT_EQ(NewTFileMem(nullptr, file.fd(), kLookahead, 0, kBlockSize), nullptr);
}

struct FatalCase {
    const char* name;
    size_t heap;
    const char* message;
};

class ConstructionFailure : public FileMemory, public testing::WithParamInterface<FatalCase> {};

TEST_P(ConstructionFailure, EndsTheProgram) {
    TempFile file(NumberedText(1000));
    EXPECT_EXIT(Open(file, GetParam().heap), testing::ExitedWithCode(1), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Memory, ConstructionFailure,
    testing::Values(FatalCase{"NoReadBuffer", sizeof(TFileMem) + 1000,
                              "^vexo: TFileMem readbuf malloc: Out of memory\\.\n$"},
                    FatalCase{"NoSlot", sizeof(TFileMem) + 16400 + 12288 + 30000,
                              "^vexo: TFileMem bdat: Out of memory\\.\n$"},
                    FatalCase{"NoRoomForTheFirstBlock", sizeof(TFileMem) + 16400 + 12288 + 34000,
                              "^vexo: Cannot allocate memory\n$"}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(FileMemory, UnreadableFileEndsTheProgramWithTheSystemText) {
    char dir[] = "/tmp/vexo-dir-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    int fd = open(dir, O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    struct stat st;
    fstat(fd, &st);
    if (st.st_size > 0) {  // a folder that claims a length, read as a file
        pc::ResetFarHeap(pc::kDefaultFarHeap);
        EXPECT_EXIT(NewTFileMem(nullptr, fd, kLookahead, 0, kBlockSize), testing::ExitedWithCode(1),
                    "^vexo: Is a directory\n$");
    }
    close(fd);
    rmdir(dir);
}

}  // namespace

namespace {

TEST_F(FileMemory, ReadErrorWhileShownEndsTheProgramWithTheSystemText) {
    TempFile file(NumberedText(40000));
    Open(file, HeapForSlots(2));
    // The descriptor now names a folder: the next read fails as a broken disk would.
    int dir = open("/tmp", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(dir, 0);
    ASSERT_EQ(dup2(dir, file.fd()), file.fd());
    close(dir);
    EXPECT_EXIT(fetchLine(fm, 30000), testing::ExitedWithCode(1), "^vexo: Is a directory\n$");
}

}  // namespace

namespace {

// Lines longer than a piece of the file, so that every display line fills a block of its own
// and a screen's lines lie in as many blocks as it has lines: "long N" and its first 16,382
// cells, then the rest of the line.
class WorstScreens : public FileMemory {
protected:
    static constexpr int32_t kFileLines = 120, kLines = 2 * kFileLines;
    void SetUp() override {
        FileMemory::SetUp();
        std::string text;
        for (int i = 1; i <= kFileLines; ++i)
            text += "long " + std::to_string(i) + std::string(20000, 'x') + "\n";
        file = std::make_unique<TempFile>(text);
    }
    // Screens that miss a row, over walks forward, backward and by jumps.
    int ScreensMissingRows() {
        int missing = 0;
        auto screen = [&](int32_t top) {
            bool whole = Chars(fetchLine(fm, top)).substr(0, 1) == (top % 2 ? "l" : "x");
            for (int32_t k = 1; k <= kLookahead && top + k <= kLines; ++k)
                whole &= Chars(nextLine(fm)).substr(0, 1) == ((top + k) % 2 ? "l" : "x");
            missing += !whole;
        };
        for (int32_t top = 1; top <= kLines; ++top) screen(top);
        for (int32_t top = kLines; top >= 1; --top) screen(top);
        std::mt19937 rng(3);
        for (int r = 0; r < 200; ++r)
            screen(std::uniform_int_distribution<int32_t>(1, kLines)(rng));
        return missing;
    }
    std::unique_ptr<TempFile> file;
};

// The far memory the program asks for before it makes the file memory holds every screen;
// a little less, and some screens lose rows.
TEST_F(WorstScreens, FarMemoryForAnyScreenHoldsEveryScreen) {
    Open(*file, farMemoryForAnyScreen(kLookahead, kBlockSize));
    EXPECT_GE(slotsInUse(fm), 2u * (kLookahead + 1));
    EXPECT_EQ(ScreensMissingRows(), 0);
    ExpectConsistent(fm);

    destroy(fm, 1);
    Open(*file, HeapForSlots(2 * kLookahead - 2));
    EXPECT_GT(ScreensMissingRows(), 0);
}

}  // namespace
