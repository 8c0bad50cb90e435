// Column moves: pixel panning per frame, Home and End of the lines, the fast moves.
#include <gtest/gtest.h>

#include <vector>

#include "base/program_state.h"
#include "pc/pc.h"
#include "viewer_run.h"

namespace {

using namespace drivertest;

// Frames on which the horizontal offset changed, and by how much each time.
struct OffsetSteps {
    std::vector<uint64_t> frames;
    std::vector<int> deltas;
};

class HorizontalScroll : public ViewerRun {
protected:
    // Every line of the file is width cells wide.
    void Open(int width) {
        path = WriteFile("wide.txt", Lines(100, width));
        Boot(path);
    }
    OffsetSteps StepsBetween(uint64_t first, uint64_t last) const {
        OffsetSteps s;
        const std::vector<FrameRecord> r = From(first, last - first + 1);
        for (size_t i = 1; i < r.size(); ++i)
            if (r[i].hoff != r[i - 1].hoff) {
                s.frames.push_back(r[i].number);
                s.deltas.push_back(r[i].hoff - r[i - 1].hoff);
            }
        return s;
    }
    static bool Consecutive(const std::vector<uint64_t>& frames) {
        for (size_t i = 1; i < frames.size(); ++i)
            if (frames[i] != frames[i - 1] + 1) return false;
        return true;
    }
    std::string path;
};

TEST_F(HorizontalScroll, ColumnRightPansTwoFiveEight) {
    Open(100);
    KeyAt(VIEWING, KEY_RIGHT);
    KeyAt(VIEWING + 10, KEY_LEFT);
    KeyAt(VIEWING + 20, KEY_ESC);
    ASSERT_EQ(Run(path), 0);
    EXPECT_EQ(Pannings(VIEWING, 5), (std::vector<int>{8, 2, 5, 8, 8}));
    EXPECT_EQ(Record(VIEWING + 2).toprow.substr(0, 6), "line 1") << "old drawing while panning";
    EXPECT_EQ(Record(VIEWING + 3).toprow.substr(0, 6), "ine 1-") << "drawn anew with 8";
    EXPECT_EQ(Pannings(VIEWING + 10, 5), (std::vector<int>{8, 5, 2, 8, 8}));
    EXPECT_EQ(Record(VIEWING + 11).toprow.substr(0, 6), "line 1") << "drawn with the first";
    EXPECT_EQ(Record(VIEWING + 19).hoff, 0);
}

TEST_F(HorizontalScroll, EndBringsTheLongestLineToTheRightEdgeOneColumnPerFrame) {
    Open(100);
    KeyAt(VIEWING, KEY_END);
    KeyAt(VIEWING + 40, KEY_ESC);
    ASSERT_EQ(Run(path), 0);
    const OffsetSteps s = StepsBetween(VIEWING - 1, VIEWING + 39);
    EXPECT_EQ(s.deltas, std::vector<int>(20, 1));
    EXPECT_TRUE(Consecutive(s.frames));
    EXPECT_EQ(Record(VIEWING + 39).toprow.back(), '-') << "the last cell at the right edge";
    EXPECT_EQ(Record(VIEWING + 39).statusrow.substr(statuscol, 10), "000004:020");
}

TEST_F(HorizontalScroll, HomeFromThirtyMovesOneColumnPerFrame) {
    Open(110);
    KeyAt(VIEWING, KEY_END);
    KeyAt(VIEWING + 40, KEY_HOME);
    KeyAt(VIEWING + 80, KEY_ESC);
    ASSERT_EQ(Run(path), 0);
    EXPECT_EQ(Record(VIEWING + 39).hoff, 30);
    const OffsetSteps s = StepsBetween(VIEWING + 39, VIEWING + 79);
    EXPECT_EQ(s.deltas, std::vector<int>(30, -1));
    EXPECT_TRUE(Consecutive(s.frames));
    EXPECT_EQ(Record(VIEWING + 79).toprow.substr(0, 6), "line 1");
    for (uint64_t f = VIEWING; f < VIEWING + 80; ++f)
        ASSERT_EQ(Record(f).panning, 8) << "no pixel steps, frame " << f;
}

TEST_F(HorizontalScroll, EndMovesLeftWhenEveryVisibleLineIsShort) {
    Open(50);
    KeyAt(VIEWING, KEY_CTRL_RIGHT);
    KeyAt(VIEWING + 10, KEY_CTRL_RIGHT);
    KeyAt(VIEWING + 20, KEY_END);
    KeyAt(VIEWING + 40, KEY_ESC);
    ASSERT_EQ(Run(path), 0);
    EXPECT_EQ(Record(VIEWING + 19).hoff, 8);
    // The longest line ends at 50, left of the edge: back to offset 0, not past it.
    EXPECT_EQ(Record(VIEWING + 39).hoff, 0);
}

TEST_F(HorizontalScroll, FastMovesTakeFourColumnsOnePerFrame) {
    Open(100);
    KeyAt(VIEWING, KEY_CTRL_RIGHT);
    KeyAt(VIEWING + 10, KEY_CTRL_LEFT);
    KeyAt(VIEWING + 20, KEY_CTRL_LEFT);
    KeyAt(VIEWING + 30, KEY_ESC);
    ASSERT_EQ(Run(path), 0);
    OffsetSteps s = StepsBetween(VIEWING - 1, VIEWING + 9);
    EXPECT_EQ(s.deltas, std::vector<int>(4, 1));
    EXPECT_TRUE(Consecutive(s.frames));
    s = StepsBetween(VIEWING + 9, VIEWING + 29);
    EXPECT_EQ(s.deltas, std::vector<int>(4, -1)) << "the second stops at offset 0";
}

TEST_F(HorizontalScroll, OffsetStopsWhereTheLongestLineEnds) {
    // Short lines leave the 160-column window to move in; a longer one is reached to its end,
    // and its end comes to the screen's right edge.
    const struct {
        int width;
        int hoff;
    } cases[] = {{100, 80}, {200, 120}, {400, 320}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        Open(c.width);
        for (int i = 0; i < 100; ++i) KeyAt(VIEWING + 8 * i, KEY_CTRL_RIGHT);
        KeyAt(VIEWING + 8 * 100 + 10, KEY_ESC);
        ASSERT_EQ(Run(path), 0);
        EXPECT_EQ(Record(VIEWING + 8 * 100 + 5).hoff, c.hoff);
    }
}

}  // namespace
