// A file that grows while it is shown (the copy of a pipe still being written): after each
// growth the file memory shows every line of the file as it now is, the last line no longer cut
// short where the old end was, in a heap with few slots as in one that holds everything.
#include "filemem/file_growth.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "base/program_state.h"
#include "block_helpers.h"
#include "file_fixtures.h"

namespace {

constexpr int kLookahead = 25;

class FileGrowth : public testing::Test {
protected:
    void SetUp() override { state.screen = SCREEN_GEOMETRY; }
    void TearDown() override {
        destroy(fm, 1);
        pc::ResetFarHeap(pc::kDefaultFarHeap);
    }
    void Open(const TempFile& file, size_t heap, int wrap = 0) {
        pc::ResetFarHeap(heap);
        fm = NewTFileMem(nullptr, file.fd(), kLookahead, wrap, kBlockSize);
    }
    // Every line of the file through fetchLine and the screenful after it through nextLine, as
    // the view asks for them, then the end found where the text ends.
    void ExpectShows(const std::vector<std::string>& lines) {
        const auto count = static_cast<int32_t>(lines.size());
        for (int32_t top = 1; top <= count; top += kLookahead + 1) {
            ASSERT_EQ(Chars(fetchLine(fm, top)), lines[top - 1]) << "line " << top;
            for (int32_t k = top + 1; k <= top + kLookahead && k <= count; ++k)
                ASSERT_EQ(Chars(nextLine(fm)), lines[k - 1]) << "line " << k;
        }
        EXPECT_EQ(fetchLine(fm, count + 1).text, nullptr);
        EXPECT_EQ(lastline(fm), count);
    }
    TFileMem* fm = nullptr;
};

// The lines a file of text shows, unwrapped: a last line without line end counts.
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

TEST_F(FileGrowth, ACutLastLineIsMendedAndNewLinesFollow) {
    TempFile file("first");
    Open(file, pc::kDefaultFarHeap);
    ExpectShows({"first"});
    // Nothing new: nothing changes, and the end stays known.
    EXPECT_FALSE(growFile(fm, 5));
    EXPECT_EQ(lastline(fm), 1);

    file.Append(" line\nsecond\n");
    EXPECT_TRUE(growFile(fm, 19));
    ExpectShows({"first line", "second"});

    file.Append("third");
    EXPECT_TRUE(growFile(fm, 24));
    ExpectShows({"first line", "second", "third"});
}

// The file grows by pieces of every size, cut anywhere (in a line, at a block's end), while few
// slots hold its blocks; after every growth all of it reads back right.
struct GrowthCase {
    const char* name;
    uint32_t slots;  // 0: the default heap, which holds all of it and a second copy
    int wrap;
};

class GrowingText : public FileGrowth, public testing::WithParamInterface<GrowthCase> {};

TEST_P(GrowingText, EveryLineReadsBackAfterEveryGrowth) {
    const GrowthCase& c = GetParam();
    // Long lines too, so that word and column wrap have something to cut.
    std::string text;
    for (int32_t n = 1; n <= 6000; ++n)
        text += NumberedLine(n) + (n % 97 == 0 ? std::string(200, 'w') : "") + "\n";
    std::mt19937 random(7);
    size_t have = 1 + random() % 300;
    TempFile file(text.substr(0, have));
    Open(file, c.slots ? HeapForSlots(c.slots) : pc::kDefaultFarHeap, c.wrap);
    while (have < text.size()) {
        const size_t piece = 1 + random() % (random() % 4 == 0 ? 70000 : 900);
        const size_t next = std::min(text.size(), have + piece);
        file.Append(text.substr(have, next - have));
        have = next;
        ASSERT_TRUE(growFile(fm, static_cast<int64_t>(have)));
        if (c.wrap == 0) {
            ExpectShows(LinesOf(text.substr(0, have)));
        } else {
            // Wrapped rows as the file memory of a file that had this text from the start
            // shows them.
            TempFile same(text.substr(0, have));
            TFileMem* fresh = NewTFileMem(nullptr, same.fd(), kLookahead, c.wrap, kBlockSize);
            std::vector<std::string> rows;
            for (int32_t line = 1; line <= lastline(fresh); ++line)
                rows.push_back(Chars(fetchLine(fresh, line)));
            destroy(fresh, 1);
            ExpectShows(rows);
        }
        if (HasFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Heaps, GrowingText,
    testing::Values(GrowthCase{"AllInMemory", 0, 0}, GrowthCase{"FourSlots", 4, 0},
                    GrowthCase{"ColumnWrap", 0, 1}, GrowthCase{"WordWrap", 0, 2}),
    [](const testing::TestParamInfo<GrowthCase>& c) { return std::string(c.param.name); });

}  // namespace
