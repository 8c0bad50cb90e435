// A block turns a piece of the file into the cells and lines that the screen shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/program_state.h"
#include "block_helpers.h"
#include "pc/far_heap.h"

namespace {

using Lines = std::vector<std::string>;

class TextBlock : public testing::Test {
protected:
    void SetUp() override {
        state.screen = SCREEN_GEOMETRY;
        pc::ResetFarHeap(pc::kDefaultFarHeap);
    }
    void TearDown() override { state.screen = SCREEN_GEOMETRY; }
};

struct PieceCase {
    const char* name;
    std::string bytes;
    bool last;
    Lines lines;
    uint16_t used;
};

class PieceToLines : public TextBlock, public testing::WithParamInterface<PieceCase> {};

TEST_P(PieceToLines, GivesTheLinesAndTheBytesTheyCover) {
    const PieceCase& c = GetParam();
    BlockFromBytes b(c.bytes, c.last);
    ASSERT_NE(b.block, nullptr);
    EXPECT_EQ(b.Lines(), c.lines);
    EXPECT_EQ(b.block->used, c.used);
    EXPECT_EQ(b.block->blockno, 7u);
}

const std::string k8 = "        ";

INSTANTIATE_TEST_SUITE_P(
    Cases, PieceToLines,
    testing::Values(
        PieceCase{"TabToColumnEight", "ab\tx\n", false, {"ab\x1a     x"}, 5},
        PieceCase{"TabInALaterLine", "q\nab\tx\n", false, {"q", "ab\x1a     x"}, 7},
        PieceCase{
            "TabAtAStopTakesEightCells", "abcdefgh\tx\n", false, {"abcdefgh\x1a       x"}, 11},
        PieceCase{"TwoTabs", "\t\tx\n", false, {"\x1a       \x1a       x"}, 4},
        PieceCase{"CarriageReturnsLeaveNoTrace", "x\r\ny\r\n", false, {"x", "y"}, 6},
        PieceCase{"CarriageReturnInsideALine", "a\rb\n", false, {"ab"}, 4},
        PieceCase{"FormFeedIsALineOfItsOwn", "a\n\fb\n", false, {"a", "", "\f", "b"}, 5},
        PieceCase{"FormFeedInsideALine", "ab\fcd\n", false, {"ab", "\f", "cd"}, 6},
        // Wherever a block begins, its lines show as their bytes say: no blank before them.
        PieceCase{"PieceBeginningWithLineFeed", "\nab\n", false, {"", "ab"}, 4},
        PieceCase{"PieceBeginningWithCrLf", "\r\nab\n", false, {"", "ab"}, 5},
        PieceCase{"PieceBeginningWithCarriageReturn", "\rab\n", false, {"ab"}, 4},
        PieceCase{"PieceBeginningWithLineFeeds", "\n\n\tx\n", false, {"", "", "\x1a       x"}, 5},
        PieceCase{"RestAfterLastLineFeedWaits", "one\ntwo\nthr", false, {"one", "two"}, 8},
        PieceCase{"MiddlePieceWithoutLineFeedIsOneLine", "abcdef", false, {"abcdef"}, 6},
        PieceCase{"LastPieceWithoutLineFeed", "abx", true, {"abx"}, 3},
        PieceCase{"LastPieceWithLineFeed", "abx\n", true, {"abx"}, 4},
        PieceCase{"LastPieceEndingInFormFeed", "a\f", true, {"a", "\f", ""}, 2},
        PieceCase{"NulShowsAsAt", std::string("a\0b\n", 4), false, {"a@b"}, 4},
        PieceCase{"ControlCharactersShowTheirGlyph", "\x01\x1b\x7f\n", false, {"\x01\x1b\x7f"}, 4},
        PieceCase{"HighBytesAreOrdinary", "\xe1\xfd\n", false, {"\xe1\xfd"}, 3}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(TextBlock, AttributesMarkControlCells) {
    BlockFromBytes b(std::string("a\0\t\x01\fz\n", 7), false);
    ASSERT_EQ(b.block->nlines, 3u);
    // a, @, the tab marker and five blanks (the tab from column 2), the glyph of 0x01
    EXPECT_EQ(Attrs(line(b.block, 0)), "tcctttttc");
    EXPECT_EQ(Attrs(line(b.block, 1)), "c");
    EXPECT_EQ(Attrs(line(b.block, 2)), "t");
}

TEST_F(TextBlock, TablesAreConsistent) {
    BlockFromBytes b("ab\n\ncd\fe\tf\r\ngh\n", false);
    const TBlock* t = b.block;
    EXPECT_EQ(t->fofs[0], 0);
    for (uint32_t k = 0; k + 1 < t->nlines; ++k) {
        EXPECT_EQ(t->fofs[k] % 2, 0) << k;
        EXPECT_LE(t->fofs[k], t->fofs[k + 1]) << k;
        EXPECT_EQ(t->zlen[k], t->fofs[k + 1] - t->fofs[k]) << k;
    }
}

TEST_F(TextBlock, StopsAtTheLineTableCapacity) {
    BlockFromBytes b(std::string(600, '\n'), false);
    EXPECT_EQ(b.block->maxlines, 511u);
    EXPECT_EQ(b.block->nlines, 509u);
    EXPECT_EQ(b.block->used, 509u);
}

TEST_F(TextBlock, LongLineFillsTheCellsAndEndsThere) {
    // Tabs take eight cells, so a piece of them fills the cells before the piece ends.
    BlockFromBytes b(std::string(3000, '\t') + "\n", false);
    ASSERT_EQ(b.block->nlines, 1u);
    EXPECT_EQ(b.block->zlen[0], kBlockSize);
    EXPECT_EQ(b.block->used, 2048u);  // 2047 whole tabs and the one cut off by the end
}

TEST_F(TextBlock, IncompleteLineAfterFullCellsWaitsForTheNextBlock) {
    BlockFromBytes b("abc\n" + std::string(3000, '\t') + "\n", false);
    EXPECT_EQ(b.Lines(), Lines{"abc"});
    EXPECT_EQ(b.block->used, 4u);
}

TEST_F(TextBlock, FormFeedWithoutRoomForTheLineAfterItWaits) {
    // A letter, 2047 tabs and 5 letters fill all but the last cell; a form feed there cannot be
    // ended inside the block, so it is left for the next one instead of being dropped.
    std::string bytes = "x\n" + std::string(2047, '\t') + "abcde\fz\n";
    BlockFromBytes b(bytes, false);
    EXPECT_EQ(b.Lines(), Lines{"x"});
    EXPECT_EQ(b.block->used, 2u);
    BlockFromBytes one(std::string(2047, '\t') + "abcdef\fz\n", false);
    ASSERT_EQ(one.block->nlines, 1u);
    EXPECT_EQ(one.block->zlen[0], kBlockSize - 2);
    EXPECT_EQ(one.block->used, 2047u + 6u);  // the next block begins with the form feed
}

TEST_F(TextBlock, ColumnWrapCutsAtTheScreenWidth) {
    BlockFromBytes b(std::string(200, 'x') + "\n", false, 1);
    ASSERT_EQ(b.block->nlines, 3u);
    EXPECT_EQ(b.block->zlen[0], 160);
    EXPECT_EQ(b.block->zlen[1], 160);
    EXPECT_EQ(b.block->zlen[2], 80);
}

struct WordWrapCase {
    const char* name;
    int width;
    std::string bytes;
    Lines lines;
};

class WordWrap : public TextBlock, public testing::WithParamInterface<WordWrapCase> {};

TEST_P(WordWrap, CutsBeforeTheLastBlankWithinTheWidth) {
    state.screen.cols = static_cast<uint8_t>(GetParam().width);
    BlockFromBytes b(GetParam().bytes, false, 2);
    EXPECT_EQ(b.Lines(), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WordWrap,
    testing::Values(
        WordWrapCase{"BlankBeginsTheNextLine", 6, "abcd efgh\n", {"abcd", " efgh"}},
        WordWrapCase{
            "WordWithoutBlankIsCutAtTheWidth", 6, "abcdefghijklmn\n", {"abcdef", "ghijkl", "mn"}},
        WordWrapCase{"TabMarkerIsABreak", 8, "abcdefg\thij\n", {"abcdefg", "\x1ahij"}},
        WordWrapCase{"BlankAtTheWidth", 6, "abcdef ghij\n", {"abcdef", " ghij"}},
        WordWrapCase{"LeadingBlankIsNoBreak", 4, " abcdefg\n", {" abc", "defg"}},
        WordWrapCase{
            "EveryPieceIsCutAgain", 5, "ab cd ef gh ij\n", {"ab cd", " ef", " gh", " ij"}}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(TextBlock, WrapLeavesLinesThatFit) {
    BlockFromBytes b(std::string(80, 'x') + "\n" + std::string(81, 'y') + "\n", false, 1);
    EXPECT_EQ(b.Lines(), (Lines{std::string(80, 'x'), std::string(80, 'y'), "y"}));
}

// A line whose pieces the table cannot all take ends the block before it: every row of the
// block fits the screen, and the next block begins with that line.
TEST_F(TextBlock, ALineTheFullTableCannotTakeBeginsTheNextBlock) {
    for (int wrap : {1, 2}) {
        std::string bytes;
        for (int k = 0; k < 500; ++k) bytes += "x\n";
        bytes += std::string(2000, 'L') + "\n";
        BlockFromBytes b(bytes, false, wrap);
        EXPECT_EQ(b.block->nlines, 500u) << wrap;
        EXPECT_EQ(b.block->used, 1000u) << wrap;
        BlockFromBytes next(bytes.substr(b.block->used), false, wrap);
        ASSERT_EQ(next.block->nlines, 25u) << wrap;
        for (uint32_t k = 0; k < 25; ++k) EXPECT_EQ(next.block->zlen[k], 160) << k;
    }
}

TEST_F(TextBlock, AWrappedLineThatJustFitsStaysInTheBlock) {
    // 506 short lines and a line of five rows: 511 entries, the whole table.
    std::string bytes;
    for (int k = 0; k < 506; ++k) bytes += "x\n";
    bytes += std::string(400, 'L') + "\n";
    BlockFromBytes b(bytes, false, 1);
    EXPECT_EQ(b.block->nlines, 511u);
    EXPECT_EQ(b.block->used, bytes.size());
    for (uint32_t k = 506; k < 511; ++k) EXPECT_EQ(b.block->zlen[k], 160) << k;
}

TEST_F(TextBlock, ABlockEndsBeforeAFormFeedLineItCannotTake) {
    // After a form feed the next line begins past it: the block ends there, the form feed kept.
    std::string bytes;
    for (int k = 0; k < 500; ++k) bytes += "x\n";
    bytes += "ab\f" + std::string(1000, 'L') + "\n";
    BlockFromBytes b(bytes, false, 1);
    EXPECT_EQ(b.block->nlines, 502u);
    EXPECT_EQ(b.block->used, 1003u);
    EXPECT_EQ(Chars(line(b.block, 501)), "\f");
}

TEST_F(TextBlock, LineIndexBeyondTheTableIsEmpty) {
    BlockFromBytes b("a\nb\n", false);
    for (uint32_t k : {2u, 3u, 510u, 70000u}) {
        LineRef r = line(b.block, k);
        EXPECT_EQ(r.len, 0) << k;
        EXPECT_EQ(r.text, nullptr) << k;
    }
    EXPECT_EQ(b.block->cur, 0u);
    EXPECT_EQ(Chars(line(b.block, 1)), "b");
    EXPECT_EQ(b.block->cur, 1u);
}

TEST_F(TextBlock, EmptyLineIsTheEmptyReference) {
    BlockFromBytes b("\n\nx\n", false);
    LineRef r = line(b.block, 0);
    EXPECT_EQ(r.len, 0);
    EXPECT_EQ(r.text, nullptr);
}

TEST_F(TextBlock, RefillReusesTheMemoryAndReplacesTheLines) {
    BlockFromBytes b("first\nblock\n", false);
    uint8_t* dat = b.block->dat;
    size_t before = farcoreleft();
    std::string next = "second\n";
    std::copy(next.begin(), next.end(), b.buf.begin());
    init(b.block, 9, b.buf.data(), static_cast<uint16_t>(next.size()), true, 0);
    EXPECT_EQ(b.block->dat, dat);
    EXPECT_EQ(farcoreleft(), before);
    EXPECT_EQ(b.Lines(), Lines{"second"});
    EXPECT_EQ(b.block->blockno, 9u);
}

TEST_F(TextBlock, ZeroBytesLeaveTheBlockAsItWas) {
    BlockFromBytes b("kept\n", false);
    init(b.block, 3, b.buf.data(), 0, false, 0);
    EXPECT_EQ(b.Lines(), Lines{"kept"});
    EXPECT_EQ(b.block->blockno, 7u);
}

TEST_F(TextBlock, OddSizeIsLoweredAndSetsTheTableCapacity) {
    BlockFromBytes b("a\n", false, 0, 4097);
    EXPECT_EQ(b.block->size, 4096u);
    EXPECT_EQ(b.block->maxlines, 64u);
}

TEST_F(TextBlock, AddbreakInsertsAWrapBreakInOrder) {
    BlockFromBytes b("abcdef\nxy\n", false);
    addbreak(b.block, 6);  // inside the first line
    EXPECT_EQ(b.Lines(), (Lines{"abc", "def", "xy"}));
    addbreak(b.block, 40000);  // beyond the cells: ignored
    EXPECT_EQ(b.block->nlines, 3u);
}

using TextBlockDeath = TextBlock;

TEST_F(TextBlockDeath, TooSmallABlockSizeEndsTheProgram) {
    std::vector<uint8_t> buf(4096, 'x');
    EXPECT_EXIT(NewTBlock(nullptr, 0, 4095, buf.data(), 10, true, 0), testing::ExitedWithCode(1),
                "^vexo: 4094 is too small a block size\\. Minimum is 4096\\.\n$");
}

TEST_F(TextBlockDeath, NullBufferEndsTheProgram) {
    BlockFromBytes b("a\n", false);
    EXPECT_EXIT(init(b.block, 0, nullptr, 1, true, 0), testing::ExitedWithCode(1),
                "^vexo: block init: readbuf was \\(null\\)\\.\n$");
}

TEST_F(TextBlockDeath, NoMemoryForTheCellsEndsTheProgram) {
    std::vector<uint8_t> buf(kBlockSize / 2, 'x');
    pc::ResetFarHeap(8000);
    EXPECT_EXIT(NewTBlock(nullptr, 0, kBlockSize, buf.data(), 10, true, 0),
                testing::ExitedWithCode(1), "^vexo: block init: dat: Out of Memory\\.\n$");
    pc::ResetFarHeap(100);
    EXPECT_EXIT(NewTBlock(nullptr, 0, kBlockSize, buf.data(), 10, true, 0),
                testing::ExitedWithCode(1), "^vexo: block init: zlen, fofs: Out of Memory\\.\n$");
}

TEST_F(TextBlock, NoRecordGivesNoBlock) {
    std::vector<uint8_t> buf(kBlockSize / 2, 'x');
    pc::ResetFarHeap(sizeof(TBlock) / 2);
    EXPECT_EQ(NewTBlock(nullptr, 0, kBlockSize, buf.data(), 10, true, 0), nullptr);
}

}  // namespace
