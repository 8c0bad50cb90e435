// The per-frame steps of the smooth scroll and the auto-scroll's speed ladder.
#include <gtest/gtest.h>

#include <string>

#include "base/program_state.h"
#include "driver/auto_scroll.h"
#include "keymap/key_table.h"

namespace {

struct StepCase {
    uint8_t cellh, cellw;
    uint16_t vstep, hstep;
};

class InitScrollStepsTest : public testing::TestWithParam<StepCase> {};

TEST_P(InitScrollStepsTest, StepsFollowTheCellSize) {
    const StepCase c = GetParam();
    state.screen = SCREEN_GEOMETRY;
    state.screen.cellh = c.cellh;
    state.screen.cellw = c.cellw;
    vstep = 0;
    hstep = 0;
    InitScrollSteps();
    EXPECT_EQ(vstep, c.vstep) << "cellh " << int(c.cellh);
    EXPECT_EQ(hstep, c.hstep) << "cellw " << int(c.cellw);
    state.screen = SCREEN_GEOMETRY;
}

INSTANTIATE_TEST_SUITE_P(
    Cells, InitScrollStepsTest,
    testing::Values(StepCase{16, 9, 2, 3},   // the VGA's own cell: 8 frames a row, 3 a column
                    StepCase{12, 12, 2, 3},  // even multiples of 3: the two rules differ
                    StepCase{15, 8, 3, 2},   // odd height divisible by 3
                    StepCase{9, 7, 3, 1},    // 9 / 3 is still three frames
                    StepCase{7, 10, 1, 2},   // odd, not divisible by 3
                    StepCase{3, 6, 1, 3},    // 3 / 3 < 3 frames: one line at a time
                    StepCase{4, 9, 1, 3},    // 4 / 2 < 3 frames
                    StepCase{8, 9, 2, 3}, StepCase{14, 11, 2, 1}),
    [](const auto& p) {
        return "Cell" + std::to_string(p.param.cellw) + "x" + std::to_string(p.param.cellh);
    });

struct SpeedCase {
    int16_t before;
    uint16_t code;
    int16_t after;
    int step;
};

class AnimSpeedStepTest : public testing::TestWithParam<SpeedCase> {};

TEST_P(AnimSpeedStepTest, LadderSkipsTheSpeedsAroundZero) {
    const SpeedCase c = GetParam();
    state.screen = SCREEN_GEOMETRY;
    animspeed = c.before;
    EXPECT_EQ(AnimSpeedStep(c.code), c.step);
    EXPECT_EQ(animspeed, c.after);
    animspeed = 1;
}

INSTANTIATE_TEST_SUITE_P(
    Speeds, AnimSpeedStepTest,
    testing::Values(SpeedCase{1, CMD_ANIM_FASTER, 2, 2}, SpeedCase{-1, CMD_ANIM_FASTER, 2, 2},
                    SpeedCase{-2, CMD_ANIM_FASTER, -1, 1}, SpeedCase{5, CMD_ANIM_FASTER, 6, 6},
                    SpeedCase{15, CMD_ANIM_FASTER, 16, 16},
                    SpeedCase{16, CMD_ANIM_FASTER, 16, 16},  // a whole row is the top
                    SpeedCase{2, CMD_ANIM_SLOWER, 1, 1}, SpeedCase{1, CMD_ANIM_SLOWER, -2, 1},
                    SpeedCase{-1, CMD_ANIM_SLOWER, -2, 1}, SpeedCase{-24, CMD_ANIM_SLOWER, -25, 1},
                    SpeedCase{-25, CMD_ANIM_SLOWER, -25, 1},  // the slowest
                    SpeedCase{7, CMD_ANIM_TOGGLE, 7, 7}, SpeedCase{-3, CMD_ANIM_TOGGLE, -3, 1}),
    [](const auto& p) {
        const SpeedCase& c = p.param;
        const char* key = c.code == CMD_ANIM_FASTER   ? "Faster"
                          : c.code == CMD_ANIM_SLOWER ? "Slower"
                                                      : "Toggle";
        return std::string(key) + "From" + (c.before < 0 ? "Minus" : "") +
               std::to_string(c.before < 0 ? -c.before : c.before);
    });

}  // namespace
