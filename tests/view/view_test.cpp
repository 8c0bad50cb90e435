// The view: its markers, the filling of rows, moves by rows and columns, going to a line, and
// the drawing into video memory.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "view/view_moves.h"
#include "view_fixture.h"

namespace {

// The markers' characters: ∙ is 0xF9, · is 0xFA.
std::string Marker(char first, char last) {
    std::string s(80, '\xFA');
    s[0] = first;
    s[79] = last;
    s.replace(10, 9, "next page");
    return s;
}

TEST_F(ViewTest, MarkersShowTheEndsOfTheLineRange) {
    Open(ViewLines(10));
    const struct {
        const uint8_t* cells;
        std::string text;
    } markers[] = {{view->ffleft, Marker('\xF9', '\xFA')},
                   {view->ffmid, Marker('\xFA', '\xFA')},
                   {view->ffright, Marker('\xFA', '\xF9')}};
    for (const auto& m : markers) {
        EXPECT_EQ(Chars(LineRef{160, const_cast<uint8_t*>(m.cells)}), m.text);
        for (int c = 0; c < 80; ++c) EXPECT_EQ(m.cells[2 * c + 1], CTRL_ATTR) << c;
        EXPECT_EQ(m.cells[160], 0);
    }
}

TEST_F(ViewTest, RefillAboveLineOne) {
    Open(ViewLines(100));
    view->top = -2;
    refill(view);
    ExpectRows();
    EXPECT_EQ(Chars(view->rowtab[3]), NumberedLine(1));
}

TEST_F(ViewTest, RefillPastTheLastLine) {
    Open(ViewLines(10));
    view->top = 5;
    refill(view);
    ExpectRows();
    EXPECT_EQ(Chars(view->rowtab[5]), NumberedLine(10));
    for (int i = 6; i < 25; ++i) EXPECT_EQ(view->rowtab[i].text, nullptr) << i;
}

TEST_F(ViewTest, FormFeedRowIsTheMarkerForTheOffset) {
    Open(ViewLines(100));
    view->top = 40;
    refill(view);
    ASSERT_EQ(view->rowtab[10].text, view->ffleft);  // line 50
    EXPECT_TRUE(isMarkerRow(view, 10));
    EXPECT_FALSE(isMarkerRow(view, 9));
    for (int hoff : {1, 40, 79, 80}) {
        moveCols(view, hoff - view->hoff);
        ASSERT_EQ(view->hoff, hoff);
        ExpectRows();
        render(view);
        std::string shown = VideoChars(10, 80);
        EXPECT_EQ(shown.substr(10, 9), "next page") << hoff;  // the label stays put
        EXPECT_EQ(shown[0], '\xFA') << hoff;
        EXPECT_EQ(shown[79], hoff == 80 ? '\xF9' : '\xFA') << hoff;
    }
    moveCols(view, -80);
    render(view);
    EXPECT_EQ(VideoChars(10, 80), Marker('\xF9', '\xFA'));
}

TEST_F(ViewTest, OffsetMakesShortLinesBlank) {
    std::string text =
        std::string(20, 's') + "\n" + std::string(30, 'x') + std::string(20, 'y') + "\n\nend\n";
    OpenText(text);
    view->top = 1;
    view->hoff = 30;
    refill(view);
    EXPECT_EQ(view->rowtab[0].len, -20);
    EXPECT_EQ(view->rowtab[1].len, 40);
    EXPECT_EQ(Chars(view->rowtab[1]), std::string(20, 'y'));
    EXPECT_EQ(view->rowtab[2].len, 0);  // the empty line stays empty
    EXPECT_EQ(view->rowtab[2].text, nullptr);
    render(view);
    EXPECT_EQ(VideoChars(0), std::string(81, '\0'));
    EXPECT_EQ(VideoChars(1), std::string(20, 'y') + std::string(61, '\0'));
    EXPECT_EQ(VideoRow(1)[1], TEXT_ATTR);
    EXPECT_EQ(VideoRow(1)[41], 0);  // the fill: background on background
}

TEST_F(ViewTest, RenderDrawsEightyOneCellsOfEveryRow) {
    std::string text;
    for (int k = 1; k <= 30; ++k)
        text += std::string(static_cast<size_t>(k * 7), 'a' + k % 26) + "\n";
    OpenText(text);
    refill(view);
    std::memset(MK_FP(0xB800, 0), 0x77, 0x8000);
    render(view);
    for (int row = 0; row < 25; ++row) {
        size_t len = std::min<size_t>((row + 1) * 7, 81);
        std::string want = std::string(len, 'a' + (row + 1) % 26) + std::string(81 - len, '\0');
        EXPECT_EQ(VideoChars(row), want) << row;
        for (size_t c = 0; c < 81; ++c)
            EXPECT_EQ(VideoRow(row)[2 * c + 1], c < len ? TEXT_ATTR : 0) << row << " " << c;
        EXPECT_EQ(VideoRow(row)[162], 0x77) << row;  // nothing beyond the 81st cell
    }
    EXPECT_EQ(*MK_FP(0xB800, 15999), 0x77);
}

struct RowMove {
    const char* name;
    int32_t top, n, moved, newtop;
};

class MoveRows : public ViewTest, public testing::WithParamInterface<RowMove> {};

TEST_P(MoveRows, StopsAtTheEndsAndKeepsTheRowsRight) {
    const RowMove& c = GetParam();
    Open(ViewLines(100));
    ASSERT_EQ(lastline(fm), 100);
    view->top = c.top;
    refill(view);
    EXPECT_EQ(moveRows(view, c.n), c.moved);
    EXPECT_EQ(view->top, c.newtop);
    ExpectRows();
}

INSTANTIATE_TEST_SUITE_P(Cases, MoveRows,
                         testing::Values(RowMove{"UpAtTheTopDoesNothing", -2, -1, 0, -2},
                                         RowMove{"UpFromLineOneOnTheTopRow", 1, -1, -1, 0},
                                         RowMove{"UpIsCutAtLineOneOnTheMarginRow", 2, -5, -4, -2},
                                         RowMove{"UpByAScreen", 60, -23, -23, 37},
                                         RowMove{"UpByMoreThanTheScreen", 60, -30, -30, 30},
                                         RowMove{"DownWithTheLastLineOnTheMarginRow", 97, 1, 0, 97},
                                         RowMove{"DownIsCutAtTheLastLine", 90, 23, 7, 97},
                                         RowMove{"DownByMoreThanTheScreen", 1, 30, 30, 31},
                                         RowMove{"DownOneRow", -2, 1, 1, -1},
                                         RowMove{"DownAcrossTheFormFeed", 30, 23, 23, 53},
                                         RowMove{"NoMove", 10, 0, 0, 10}),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(ViewTest, UpAtLineOneKeepsTheOffset) {
    Open(ViewLines(100));
    view->top = 1;
    view->hoff = 10;
    refill(view);
    EXPECT_EQ(moveRows(view, -1), -1);
    EXPECT_EQ(view->rowtab[0].text, nullptr);
    EXPECT_EQ(Chars(view->rowtab[1]), NumberedLine(1).substr(10));
    ExpectRows();
}

struct ColMove {
    const char* name;
    int hoff, n, moved;
};

class MoveCols : public ViewTest, public testing::WithParamInterface<ColMove> {};

TEST_P(MoveCols, StaysWithinTheLineWidth) {
    const ColMove& c = GetParam();
    Open(ViewLines(100));
    view->top = 40;
    view->hoff = static_cast<uint8_t>(c.hoff);
    refill(view);
    EXPECT_EQ(moveCols(view, c.n), c.moved);
    EXPECT_EQ(view->hoff, c.hoff + c.moved);
    ExpectRows();
}

INSTANTIATE_TEST_SUITE_P(Cases, MoveCols,
                         testing::Values(ColMove{"RightIsCutAtEighty", 0, 100, 80},
                                         ColMove{"LeftAtZeroDoesNothing", 0, -5, 0},
                                         ColMove{"LeftIsCutAtZero", 3, -5, -3},
                                         ColMove{"RightAtEightyDoesNothing", 80, 1, 0},
                                         ColMove{"RightByOne", 0, 1, 1},
                                         ColMove{"LeftByThirty", 50, -30, -30},
                                         ColMove{"NoMove", 20, 0, 0}),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(ViewTest, OppositeColumnMovesRestoreTheRowsExactly) {
    Open(ViewLines(100));
    view->top = 45;
    refill(view);
    std::vector<LineRef> before(view->rowtab, view->rowtab + 25);
    moveCols(view, 37);
    moveCols(view, 43);
    moveCols(view, -80);
    for (int i = 0; i < 25; ++i) {
        EXPECT_EQ(view->rowtab[i].len, before[i].len) << i;
        EXPECT_EQ(view->rowtab[i].text, before[i].text) << i;
    }
}

struct GotoCase {
    const char* name;
    int h;
    int32_t line;
    int32_t top;
    int hoff;
};

class GotoLine : public ViewTest, public testing::WithParamInterface<GotoCase> {};

TEST_P(GotoLine, PutsTheLineOnTheMarginRow) {
    const GotoCase& c = GetParam();
    Open(ViewLines(100));
    EXPECT_EQ(gotoLine(view, c.h, c.line), 0);
    EXPECT_EQ(view->top, c.top);
    EXPECT_EQ(view->hoff, c.hoff);
    EXPECT_EQ(currentLine(view), c.top + 3);
    ExpectRows();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GotoLine,
    testing::Values(GotoCase{"LineZeroIsLineOne", 0, 0, -2, 0},
                    GotoCase{"NegativeIsLineOne", 0, -500, -2, 0}, GotoCase{"Middle", 0, 50, 47, 0},
                    GotoCase{"BeyondTheLastIsTheLast", 0, 101, 97, 0},
                    GotoCase{"EndOfText", 0, 0x7FFFFFD0, 97, 0},
                    // Any column of a line a search may need.
                    GotoCase{"OffsetPastTheWindowIsKept", 200, 20, 17, 200},
                    GotoCase{"OffsetIsCutAtTheLongestLine", 20000, 20, 17, 16383 - 80},
                    GotoCase{"OffsetKept", 12, 20, 17, 12}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(ViewTest, LineShownOnTheRowsAboveTheStatusLine) {
    Open(ViewLines(100));
    const int32_t m = 50;
    for (int32_t x = m - 10; x <= m + 30; ++x)
        EXPECT_EQ(isLineShown(view, m, x), x >= m - 3 && x <= m + 20) << x;
    EXPECT_FALSE(isLineShown(view, 2, 0));
    EXPECT_TRUE(isLineShown(view, 2, 1));
    EXPECT_TRUE(isLineShown(view, 97, 100));
    EXPECT_FALSE(isLineShown(view, 97, 101));  // beyond the last line
}

TEST_F(ViewTest, TextRowsAreThoseWithCellsToSearch) {
    Open(ViewLines(100));
    gotoLine(view, 0, 50);
    EXPECT_TRUE(isTextRow(view, view->rowtab[0]));
    EXPECT_FALSE(isTextRow(view, view->rowtab[3]));  // the marker of line 50
    EXPECT_FALSE(isTextRow(view, LineRef{0, nullptr}));
    EXPECT_FALSE(isTextRow(view, LineRef{1, view->rowtab[0].text}));
    EXPECT_FALSE(isTextRow(view, LineRef{-6, view->rowtab[0].text}));
    EXPECT_FALSE(isMarkerRow(view, -1));
    EXPECT_FALSE(isMarkerRow(view, 25));
}

// Moves at random, the rows checked after each against a fresh fill. Small heaps make the
// file memory refill slots under the rows kept from before.
struct WalkCase {
    const char* name;
    uint32_t slots;
};

class RandomWalk : public ViewTest, public testing::WithParamInterface<WalkCase> {};

TEST_P(RandomWalk, RowsAlwaysShowTheirLines) {
    Open(ViewLines(30000), HeapForSlots(GetParam().slots));
    ASSERT_EQ(slotsInUse(fm), GetParam().slots);
    const bool maymiss = GetParam().slots < 4;
    refill(view);
    std::mt19937 rng(GetParam().slots);
    for (int step = 0; step < 600; ++step) {
        int what = static_cast<int>(rng() % 10);
        if (what < 6) {
            static const int32_t sizes[] = {1, -1, 23, -23, 1, -1, 40, -40};
            moveRows(view, sizes[rng() % 8]);
        } else if (what < 8) {
            moveCols(view, static_cast<int>(rng() % 61) - 30);
        } else {
            gotoLine(view, static_cast<int>(rng() % 90),
                     std::uniform_int_distribution<int32_t>(-5, 30100)(rng));
        }
        ExpectRows(maymiss);
        if (HasFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Heaps, RandomWalk,
                         testing::Values(WalkCase{"OneSlot", 1}, WalkCase{"TwoSlots", 2},
                                         WalkCase{"FourSlots", 4}, WalkCase{"Many", 17}),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(ViewTest, EndOfTextOfAFileLargerThanMemory) {
    Open(ViewLines(40000), HeapForSlots(4));
    ASSERT_EQ(lastline(fm), -1);
    EXPECT_EQ(gotoLine(view, 0, 0x7FFFFFD0), 0);
    EXPECT_EQ(lastline(fm), 40000);
    EXPECT_EQ(currentLine(view), 40000);
    ExpectRows();
    EXPECT_EQ(moveRows(view, 1), 0);
    EXPECT_EQ(moveRows(view, -23), -23);
    ExpectRows();
}

TEST_F(ViewTest, KeyInterruptsTheLoadTowardsTheEnd) {
    Open(ViewLines(40000), HeapForSlots(4));
    pc::PushKey(0x011B);  // Esc waits in the keyboard buffer
    EXPECT_EQ(gotoLine(view, 5, 0x7FFFFFD0), -1);
    EXPECT_EQ(lastline(fm), -1);
    EXPECT_EQ(view->top, lastLoadedLine(fm) - 25 - 5);
    EXPECT_EQ(view->hoff, 5);
    ExpectRows();
    uint16_t key = 0;
    EXPECT_TRUE(BiosKeyAvailable(&key));  // left for the command loop
    EXPECT_EQ(key, 0x011B);
}

TEST_F(ViewTest, InterruptedLoadWithFewLinesInMemoryShowsLineOne) {
    // Lines longer than a piece: a block holds one line, two slots hold two lines.
    std::string text;
    for (int k = 0; k < 10; ++k) text += std::string(20000, static_cast<char>('a' + k));
    OpenText(text, HeapForSlots(2));
    ASSERT_LT(lastLoadedLine(fm), 28);
    pc::PushKey(0x011B);
    EXPECT_EQ(gotoLine(view, 0, 0x7FFFFFD0), -1);
    EXPECT_EQ(view->top, -2);
    EXPECT_EQ(view->rowtab[2].text, nullptr);
    EXPECT_EQ(view->rowtab[3].len, 32766);
}

}  // namespace

namespace {

TEST_F(ViewTest, NoMemoryForTheMarkersEndsTheProgram) {
    Open(ViewLines(10));
    // Room for the record and the row table, not for the markers.
    pc::ResetFarHeap(sizeof(TView) + 25 * sizeof(LineRef) + 100);
    EXPECT_EXIT(NewTView(nullptr, 16000, 3, fm), testing::ExitedWithCode(1),
                "^vexo: FF prepare: Out of memory\\.\n$");
}

}  // namespace
