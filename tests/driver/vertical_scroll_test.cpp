// Smooth and jumping vertical scrolling, frame by frame on the virtual clock.
#include <gtest/gtest.h>

#include <vector>

#include "base/program_state.h"
#include "pc/pc.h"
#include "viewer_run.h"

namespace {

using namespace drivertest;

// One smooth row down: the old drawing shown 2, 4 ... 14 scan lines in, then the moved view.
std::vector<int> RowsDown(int rows) {
    std::vector<int> out;
    for (int r = 0; r < rows; ++r) {
        for (int k = 2; k < 16; k += 2) out.push_back(k);
        out.push_back(0);
    }
    return out;
}

std::vector<int> Idle(int frames) {
    return std::vector<int>(frames, 0);
}

std::vector<int> Then(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class VerticalScroll : public ViewerRun {
protected:
    void SetUp() override {
        ViewerRun::SetUp();
        path = WriteFile("text.txt", Lines(200));
        Boot(path);
    }
    void ScrollLock() {
        At(VIEWING - 10, [] { pc::SetShiftFlags(KF_SCROLL, 0); });
    }
    std::string path;
};

TEST_F(VerticalScroll, DownArrowTakesEightFramesPerRow) {
    KeyAt(VIEWING, KEY_DOWN);
    KeyAt(VIEWING + 40, KEY_ESC);
    ASSERT_EQ(Run(path), 0);
    EXPECT_EQ(Presets(VIEWING, 20), Then(Then(Idle(1), RowsDown(1)), Idle(11)));
    EXPECT_EQ(Record(VIEWING).shownline, 1);
    EXPECT_EQ(Record(VIEWING + 7).shownline, 1) << "the old drawing glides";
    EXPECT_EQ(Record(VIEWING + 8).shownline, 2) << "drawn anew as the preset returns to 0";
}

TEST_F(VerticalScroll, UpArrowDrawsFirstThenGlidesDown) {
    KeyAt(VIEWING, KEY_PGDN);
    KeyAt(VIEWING + 10, KEY_UP);
    KeyAt(VIEWING + 40, KEY_ESC);
    ASSERT_EQ(Run(path), 0);
    EXPECT_EQ(Record(VIEWING + 9).shownline, 24);
    EXPECT_EQ(Presets(VIEWING + 10, 10), (std::vector<int>{0, 14, 12, 10, 8, 6, 4, 2, 0, 0}));
    EXPECT_EQ(Record(VIEWING + 11).shownline, 23);
}

TEST_F(VerticalScroll, PageDownJumpsWithScrollLockOff) {
    KeyAt(VIEWING, KEY_PGDN);
    KeyAt(VIEWING + 30, KEY_ESC);
    ASSERT_EQ(Run(path), 0);
    EXPECT_EQ(Presets(VIEWING, 30), Idle(30));
    EXPECT_EQ(Record(VIEWING).shownline, 1);
    EXPECT_EQ(Record(VIEWING + 1).shownline, 24) << "23 rows at once";
    EXPECT_EQ(Record(VIEWING + 1).statusrow.substr(statuscol, 7), "000027:");
}

TEST_F(VerticalScroll, PageDownGlidesWithScrollLockOn) {
    ScrollLock();
    KeyAt(VIEWING, KEY_PGDN);
    KeyAt(VIEWING + 23 * 8 + 10, KEY_ESC);
    ASSERT_EQ(Run(path), 0);
    EXPECT_EQ(Presets(VIEWING + 1, 23 * 8 + 5), Then(RowsDown(23), Idle(5)));
    for (int r = 0; r <= 23; ++r) EXPECT_EQ(Record(VIEWING + 8 * r).shownline, 1 + r);
}

TEST_F(VerticalScroll, KeyStopsTheGlideAtTheEndOfTheRowAndIsCarriedOut) {
    ScrollLock();
    KeyAt(VIEWING, KEY_PGDN);
    KeyAt(VIEWING + 3 * 8 + 4, KEY_J);  // within the fourth row
    KeyAt(VIEWING + 100, KEY_ESC);
    ASSERT_EQ(Run(path), 0);
    // Four rows of the page, then the one row of j.
    EXPECT_EQ(Presets(VIEWING + 1, 5 * 8 + 20), Then(RowsDown(5), Idle(20)));
    EXPECT_EQ(Record(VIEWING + 99).shownline, 6);
}

TEST_F(VerticalScroll, HeldKeyMovesAtMostOneMoreRow) {
    // Key repeats arriving while a row glides: one is carried out, the rest thrown away.
    for (int f = 0; f <= 6; f += 2) KeyAt(VIEWING + f, KEY_J);
    KeyAt(VIEWING + 60, KEY_ESC);
    ASSERT_EQ(Run(path), 0);
    EXPECT_EQ(Presets(VIEWING + 1, 40), Then(RowsDown(2), Idle(24)));
    EXPECT_EQ(Record(VIEWING + 59).shownline, 3);
}

TEST_F(VerticalScroll, PageUpFromTheTopStopsWithLineOneOnTheMarginRow) {
    KeyAt(VIEWING, KEY_PGUP);
    KeyAt(VIEWING + 10, KEY_ESC);
    ASSERT_EQ(Run(path), 0);
    EXPECT_EQ(Record(VIEWING + 5).top, -2);
    EXPECT_EQ(Record(VIEWING + 5).shownline, 0) << "three empty rows above line 1";
}

class ShortFile : public ViewerRun {};

TEST_F(ShortFile, TwentyLinesOnlyMoveToTheirEnds) {
    const std::string path = WriteFile("short.txt", Lines(20));
    Boot(path);
    const uint16_t still[] = {KEY_DOWN, KEY_J, KEY_PGDN, KEY_UP, KEY_PGUP};
    uint64_t f = VIEWING;
    for (uint16_t key : still) {
        KeyAt(f, key);
        f += 20;
    }
    const uint64_t ends = f;
    KeyAt(ends, KEY_CTRL_PGDN);
    KeyAt(ends + 20, KEY_CTRL_PGUP);
    KeyAt(ends + 40, KEY_ESC);
    ASSERT_EQ(Run(path), 0);
    for (uint64_t g = VIEWING; g < ends; ++g) {
        ASSERT_EQ(Record(g).top, 1) << "frame " << g;
        ASSERT_EQ(Record(g).presetrowscan, 0) << "frame " << g;
    }
    EXPECT_EQ(Record(ends + 10).top, 17) << "line 20 on the margin row";
    EXPECT_EQ(Record(ends + 10).statusrow.substr(statuscol, 7), "000020:");
    EXPECT_EQ(Record(ends + 30).top, -2) << "line 1 on the margin row";
}

}  // namespace
