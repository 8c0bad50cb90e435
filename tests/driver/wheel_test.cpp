// The mouse wheel on the headless display, frame by frame on the virtual clock: the steps of a
// quick turn all reach the command loop, which throws away the keys that wait after each key
// it reads, and scroll as smoothly as the arrow keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "front/headless/headless.h"
#include "front/keys/keyboard.h"
#include "pc/display.h"
#include "pc/pc.h"
#include "viewer_run.h"

namespace {

using namespace drivertest;
using front::WheelTurn;

class Wheel : public ViewerRun {
protected:
    void SetUp() override {
        ViewerRun::SetUp();
        front::ResetKeyboard();
        pc::Settings settings;
        settings.virtualclock = true;
        pc::AttachDisplay(front::HeadlessDisplay(settings));
        path = WriteFile("text.txt", Lines(200, 200));
        Boot(path);
    }
    void TearDown() override {
        pc::AttachDisplay(pc::Display{});
        front::ResetKeyboard();
        ViewerRun::TearDown();
    }
    // notches of the wheel, one a frame from frame on: a quick turn.
    void Turn(uint64_t frame, WheelTurn turn, int notches) {
        for (int i = 0; i < notches; ++i) At(frame + i, [turn] { front::TurnMouseWheel(turn); });
    }
    // The scan lines the view moved by from one frame to the next, over the frames from first
    // to last: 16 for each row plus the preset row scan.
    std::vector<int> Motion(uint64_t first, uint64_t last) const {
        std::vector<int> at = Positions(first, last), steps;
        for (size_t i = 1; i < at.size(); ++i) steps.push_back(at[i] - at[i - 1]);
        return steps;
    }
    // The last frame from first to last on which the view's top line changed; 0 when none.
    uint64_t LastMoveUpTo(uint64_t first, uint64_t last) const {
        uint64_t moved = 0;
        for (uint64_t f = first + 1; f <= last; ++f)
            if (Record(f).top != Record(f - 1).top) moved = f;
        return moved;
    }
    std::string path;
};

TEST_F(Wheel, FiveNotchesOfAQuickTurnMoveFifteenRowsSmoothly) {
    Turn(VIEWING, WheelTurn::Down, 5);
    KeyAt(VIEWING + 200, KEY_ESC);
    ASSERT_EQ(Run(path), 0);
    EXPECT_EQ(Record(VIEWING).shownline, 1);
    EXPECT_EQ(Record(VIEWING + 199).shownline, 16) << "three rows a notch";
    // Two scan lines a frame, as the down arrow glides, with no jump anywhere.
    int moved = 0;
    for (int step : Motion(VIEWING, VIEWING + 199)) {
        EXPECT_TRUE(step == 0 || step == 2) << step;
        moved += step;
    }
    EXPECT_EQ(moved, 15 * 16);
    EXPECT_LE(LastMoveUpTo(VIEWING, VIEWING + 199), VIEWING + 15 * 8 + 15)
        << "row after row, without long pauses";
}

TEST_F(Wheel, UpAndSidewaysAsTheArrowKeys) {
    KeyAt(VIEWING, KEY_PGDN);
    Turn(VIEWING + 10, WheelTurn::Up, 1);
    Turn(VIEWING + 60, WheelTurn::Right, 2);
    Turn(VIEWING + 90, WheelTurn::Left, 1);
    KeyAt(VIEWING + 150, KEY_ESC);
    ASSERT_EQ(Run(path), 0);
    EXPECT_EQ(Record(VIEWING + 9).shownline, 24);
    EXPECT_EQ(Record(VIEWING + 59).shownline, 21) << "a notch up: three rows";
    EXPECT_EQ(Record(VIEWING + 89).hoff, 6) << "two notches sideways: six columns";
    EXPECT_EQ(Record(VIEWING + 149).hoff, 3);
    // Columns glide by the panning, three frames each.
    std::vector<int> pannings = Pannings(VIEWING + 60, 18);
    EXPECT_EQ(std::count(pannings.begin(), pannings.end(), 2), 6)
        << testing::PrintToString(pannings);
}

// A key pressed while the wheel's steps still wait ends the wheel's scroll: the key is
// carried out and the steps are dropped, as a key stops a glide.
TEST_F(Wheel, AKeyDropsTheStepsStillWaiting) {
    Turn(VIEWING, WheelTurn::Down, 5);
    At(VIEWING + 20, [] {
        front::StopMouseWheel();
        pc::PushKey(KEY_PGDN);
    });
    KeyAt(VIEWING + 200, KEY_ESC);
    ASSERT_EQ(Run(path), 0);
    const uint64_t jump = [&] {
        for (uint64_t f = VIEWING + 20; f < VIEWING + 200; ++f)
            if (Record(f).top - Record(f - 1).top > 1) return f;
        return uint64_t{0};
    }();
    ASSERT_NE(jump, 0u) << "Page Down was carried out";
    EXPECT_EQ(LastMoveUpTo(VIEWING, VIEWING + 199), jump) << "nothing moved after it";
    EXPECT_LT(Record(jump).shownline, 16 + 23);
}

// The steps wait for the program: during a long Page Down glide (Scroll Lock on) a notch stops
// it at the end of the row under way, as an arrow key would, and its three rows follow.
TEST_F(Wheel, ANotchStopsALongGlideAndScrollsOn) {
    At(VIEWING - 10, [] { pc::SetShiftFlags(KF_SCROLL, 0); });
    KeyAt(VIEWING, KEY_PGDN);
    Turn(VIEWING + 20, WheelTurn::Down, 1);
    KeyAt(VIEWING + 200, KEY_ESC);
    ASSERT_EQ(Run(path), 0);
    // Three rows of the glide (24 frames, the notch came in the third), then the notch's three.
    EXPECT_EQ(Record(VIEWING + 199).shownline, 1 + 3 + 3);
}

}  // namespace
