// Files beyond the widths of the DOS original (more than 2 GiB, more than 65,535 blocks, 8 TiB),
// files that change while they are shown, and a far heap larger than the process may allocate.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/program_state.h"
#include "block_helpers.h"
#include "file_fixtures.h"

namespace {

constexpr int kLookahead = 25;
constexpr int32_t kEnd = 2147483600;  // where the viewer's End of Text goes

class FileMemoryLimits : public testing::Test {
protected:
    void SetUp() override { state.screen = SCREEN_GEOMETRY; }
    void TearDown() override {
        destroy(fm, 1);
        pc::ResetFarHeap(pc::kDefaultFarHeap);
    }
    void Open(const TempFile& file, uint32_t slots) {
        pc::ResetFarHeap(HeapForSlots(slots));
        fm = NewTFileMem(nullptr, file.fd(), kLookahead, 0, kBlockSize);
        ASSERT_EQ(slotsInUse(fm), slots);
    }
    TFileMem* fm = nullptr;
};

TEST_F(FileMemoryLimits, SparseFileBeyondTwoGibibytes) {
    // Holes read as NULs: a line of 16,383 cells per block, 131,000 blocks and more.
    const int64_t length = (int64_t{1} << 31) + 40000;
    TempFile file("", SparseFolder());
    file.Truncate(length);
    Open(file, 4);
    EXPECT_EQ(fetchLine(fm, kEnd).len, 0);
    const int64_t piece = kBlockSize / 2;
    const int32_t lines = static_cast<int32_t>((length + piece - 1) / piece);
    ASSERT_EQ(lastline(fm), lines);
    EXPECT_GT(fm->nblocks, 65535u);
    EXPECT_EQ(fm->binfo[fm->nblocks - 1].offset, (lines - 1) * piece);
    EXPECT_GT(fm->binfo[fm->nblocks - 1].offset, INT32_MAX);

    LineRef lastref = fetchLine(fm, lines);
    EXPECT_EQ(lastref.len, 2 * (length - (lines - 1) * piece));
    EXPECT_EQ(Chars(lastref).substr(0, 3), "@@@");
    EXPECT_EQ(fetchLine(fm, 1).len, kBlockSize);
    EXPECT_EQ(fetchLine(fm, lines / 2).len, kBlockSize);
    EXPECT_EQ(fetchLine(fm, lines - 30).len, kBlockSize);
}

TEST_F(FileMemoryLimits, BlockTableGrowsWithTheBlocksRead) {
    // 8 TiB of holes: half a billion blocks by its length, a few thousand of them read. The
    // table holds the blocks read, not the blocks the length tells of.
    TempFile file("", SparseFolder());
    file.Truncate(int64_t{8} << 40);
    Open(file, 4);
    const auto bound = [&] { return size_t{fm->nblocks} + fm->nblocks / 4 + 16; };
    EXPECT_LE(fm->binfocap, bound()) << "after the preload, " << fm->nblocks << " blocks";
    EXPECT_EQ(fetchLine(fm, 3000).len, kBlockSize);
    EXPECT_GE(fm->nblocks, 3000u);
    EXPECT_LE(fm->binfocap, bound()) << "after line 3000, " << fm->nblocks << " blocks";
    EXPECT_EQ(fm->binfo[2999].offset, int64_t{2999} * (kBlockSize / 2));
    EXPECT_EQ(fetchLine(fm, 1).len, kBlockSize);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

TEST_F(FileMemoryLimits, PreloadEndsWhereTheAddressSpaceEnds) {
    if (kAddressSanitizer) GTEST_SKIP() << "the sanitizer's own mappings outgrow any such limit";
    // 14 MB of text, 28 MB of cells, and a far heap of 1 GiB in an address space that has
    // 16 MB left: the blocks that fit are loaded, the preload ends there with room kept back,
    // and the file is shown from them.
    TempFile file(NumberedText(400000));
    EXPECT_EXIT(
        {
            FILE* statm = std::fopen("/proc/self/statm", "r");
            unsigned long long pages = 0;
            if (!statm || std::fscanf(statm, "%llu", &pages) != 1) std::exit(3);
            std::fclose(statm);
            struct rlimit limit;
            getrlimit(RLIMIT_AS, &limit);
            limit.rlim_cur = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (16u << 20);
            if (setrlimit(RLIMIT_AS, &limit) != 0) std::exit(3);
            pc::ResetFarHeap(size_t{1} << 30);
            TFileMem* m = NewTFileMem(nullptr, file.fd(), kLookahead, 0, kBlockSize);
            const int32_t loaded = lastLoadedLine(m);
            std::fprintf(stderr, "preload %s\n", m->preloading ? "goes on" : "ended");
            std::fprintf(stderr, "end %s\n", lastline(m) < 0 ? "not reached" : "reached");
            // A line beyond the loaded ones, read into the slots there are.
            const int32_t beyond = loaded + 5000;
            std::fprintf(stderr, "line 1 %s\n",
                         Chars(fetchLine(m, 1)) == NumberedLine(1) ? "ok" : "wrong");
            std::fprintf(stderr, "line beyond %s\n",
                         Chars(fetchLine(m, beyond)) == NumberedLine(beyond) ? "ok" : "wrong");
            // What comes after the preload finds room: a walk to the end, and more.
            std::fprintf(stderr, "last line %s\n",
                         Chars(fetchLine(m, 400000)) == NumberedLine(400000) ? "ok" : "wrong");
            std::fprintf(stderr, "room after %s\n", std::malloc(2u << 20) ? "ok" : "none");
            std::exit(0);
        },
        testing::ExitedWithCode(0),
        "^preload ended\nend not reached\nline 1 ok\nline beyond ok\nlast line ok\nroom "
        "after ok\n$");
}

TEST_F(FileMemoryLimits, MoreThanSixtyFiveThousandBlocks) {
    // A form feed makes two lines, so 255 of them fill a block's table: 65,537 blocks from
    // 16.7 MB.
    const uint32_t full = 65536;
    TempFile file(std::string(size_t{full} * 255 + 100, '\f'));
    Open(file, 4);
    EXPECT_EQ(fetchLine(fm, kEnd).len, 0);
    ASSERT_EQ(fm->nblocks, full + 1);
    const int32_t lines = static_cast<int32_t>(full * 510 + 201);
    ASSERT_EQ(lastline(fm), lines);
    EXPECT_EQ(fm->binfo[full].offset, int64_t{full} * 255);
    // Each block: an empty line and a form feed, by turns; the last ends with an empty line.
    EXPECT_EQ(Chars(fetchLine(fm, lines - 1)), "\f");
    EXPECT_EQ(fetchLine(fm, lines).len, 0);
    EXPECT_EQ(Chars(fetchLine(fm, 2)), "\f");
    const int32_t inlastblock = static_cast<int32_t>(full * 510 + 2);  // block 65,536
    EXPECT_EQ(Chars(fetchLine(fm, 40000 * 510 + 2)), "\f");
    EXPECT_EQ(Chars(fetchLine(fm, inlastblock)), "\f");
    EXPECT_EQ(fetchLine(fm, inlastblock + 1).len, 0);
    EXPECT_EQ(blockOfLine(fm, inlastblock), static_cast<int32_t>(full));
}

// What a fetched line may be once the file has changed under the viewer: the line that was
// there, a piece of it cut off by the end, or nothing.
void ExpectPlausible(LineRef r, int32_t line) {
    if (r.text == nullptr) return;
    std::string text = Chars(r), want = NumberedLine(line);
    EXPECT_EQ(want.substr(0, text.size()), text) << "line " << line;
}

TEST_F(FileMemoryLimits, FileThatShrinksWhileShown) {
    TempFile file(NumberedText(40000));
    Open(file, 4);
    EXPECT_EQ(Chars(fetchLine(fm, 100)), NumberedLine(100));
    const int64_t half = static_cast<int64_t>(NumberedText(20000).size()) + 7;
    file.Truncate(half);
    for (int32_t top = 1; top <= 40000 && (lastline(fm) < 0 || top <= lastline(fm)); top += 23) {
        ExpectPlausible(fetchLine(fm, top), top);
        for (int k = 1; k <= kLookahead; ++k) ExpectPlausible(nextLine(fm), top + k);
    }
    EXPECT_EQ(fetchLine(fm, kEnd).len, 0);
    EXPECT_GE(lastline(fm), 20000);
    EXPECT_LE(lastline(fm), 20001);
    EXPECT_EQ(Chars(fetchLine(fm, 20000)), NumberedLine(20000));
    EXPECT_EQ(fetchLine(fm, 30000).len, 0);
    EXPECT_EQ(fm->flen, half);
}

TEST_F(FileMemoryLimits, FileThatShrinksBehindTheKnownBlocks) {
    TempFile file(NumberedText(40000));
    Open(file, 2);
    fetchLine(fm, 30000);  // blocks up to line 30,000 known, the end not yet
    ASSERT_EQ(lastline(fm), -1);
    file.Truncate(1000);
    // The known blocks beyond the new end cannot be read again: their lines come back empty,
    // and the end becomes known so that nothing waits for lines that will never come.
    ExpectPlausible(fetchLine(fm, 20000), 20000);
    EXPECT_EQ(fetchLine(fm, kEnd).len, 0);
    EXPECT_GE(lastline(fm), 1);
    ExpectPlausible(fetchLine(fm, 1), 1);
    for (int32_t line = 1; line <= 40; ++line) ExpectPlausible(fetchLine(fm, line), line);
}

TEST_F(FileMemoryLimits, FileEmptiedWhileShown) {
    TempFile file(NumberedText(40000));
    Open(file, 2);
    file.Truncate(0);
    EXPECT_EQ(fetchLine(fm, 39000).len, 0);
    EXPECT_GE(lastline(fm), 0);
    ExpectPlausible(fetchLine(fm, 1), 1);  // still in memory
    EXPECT_EQ(fetchLine(fm, kEnd).len, 0);
}

TEST_F(FileMemoryLimits, FileThatGrowsIsShownAsItWas) {
    TempFile file(NumberedText(40000));
    Open(file, 2);
    file.Append(NumberedText(100));
    EXPECT_EQ(fetchLine(fm, kEnd).len, 0);
    EXPECT_EQ(lastline(fm), 40000);
    EXPECT_EQ(Chars(fetchLine(fm, 40000)), NumberedLine(40000));
}

TEST_F(FileMemoryLimits, FileRewrittenWhileShownKeepsTheTablesWhole) {
    TempFile file(NumberedText(40000));
    Open(file, 3);
    fetchLine(fm, kEnd);
    ASSERT_EQ(lastline(fm), 40000);
    const std::string before = NumberedText(40000);
    // The same length, other line ends: blocks read again from their old offsets now parse
    // into other lines.
    std::string other(before.size(), 'x');
    for (size_t k = 0; k < other.size(); k += 7) other[k] = '\n';
    file.Write(other);
    for (int32_t top = 40000; top >= 1; top -= 997) {
        LineRef r = fetchLine(fm, top);
        if (r.text) {
            EXPECT_LE(r.len, kBlockSize);
        }
        for (int k = 0; k < kLookahead; ++k) nextLine(fm);
    }
    for (uint32_t k = 1; k < fm->nblocks; ++k) {
        ASSERT_GT(fm->binfo[k].offset, fm->binfo[k - 1].offset);
        ASSERT_EQ(fm->binfo[k].first, fm->binfo[k - 1].first + fm->binfo[k - 1].lines);
    }
    EXPECT_EQ(lastline(fm), 40000);
}

}  // namespace
