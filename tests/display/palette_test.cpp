#include "display/palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/program_state.h"
#include "display_fixture.h"
#include "pc/machine.h"
#include "pc/pc.h"

namespace displaytest {
namespace {

class PaletteTest : public DisplayFixture {
protected:
    // Fills the DAC and the working palette with one value.
    void Fill(uint8_t value) {
        std::memset(state.pal, value, sizeof state.pal);
        WriteDac();
    }

    // Runs a fade and returns the value of the DAC's byte `at` after each of its steps, one per
    // frame that the fade waited for (the value a frame receives is the one written at its
    // start). Slow speeds hold a step for several frames, which then all show it.
    std::vector<int> Steps(int at, void (*fade)()) {
        std::vector<int> seen;
        pc::OnFrame([&](const pc::Frame&) { seen.push_back(pc::Registers().dac[at / 3][at % 3]); });
        fade();
        pc::OnFrame([](const pc::Frame&) {});
        seen.push_back(pc::Registers().dac[at / 3][at % 3]);
        seen.erase(seen.begin());  // the frame that ended before the first step was written
        return seen;
    }
};

std::vector<int> Range(int from, int to, int step) {
    std::vector<int> values;
    for (int v = from; step > 0 ? v <= to : v >= to; v += step) values.push_back(v);
    return values;
}

uint8_t target[768];

TEST_F(PaletteTest, FadeInBySpeedThreeRisesFromBlackInTwentyTwoSteps) {
    Fill(40);
    std::memset(target, 63, sizeof target);
    target[100] = 62;
    target[101] = 0;
    std::vector<int> full = Steps(99, [] { FadeIn(target, 3); });
    EXPECT_EQ(full, Range(0, 63, 3));

    Fill(40);
    std::vector<int> near = Steps(100, [] { FadeIn(target, 3); });
    ASSERT_EQ(near.size(), 22u);
    EXPECT_EQ(near.front(), 2);
    EXPECT_EQ(near.back(), 62);
    EXPECT_EQ(std::vector<int>(near.begin(), near.end() - 1), Range(2, 62, 3));

    Fill(40);
    std::vector<int> black = Steps(101, [] { FadeIn(target, 3); });
    EXPECT_EQ(black, std::vector<int>(22, 0));
    EXPECT_EQ(std::memcmp(state.pal, target, 768), 0) << "it leaves what it wrote";
}

TEST_F(PaletteTest, FadeInBySpeedSixtyFourSetsTheTargetAtOnce) {
    Fill(0);
    for (int i = 0; i < 768; ++i) target[i] = static_cast<uint8_t>(i % 64);
    std::vector<int> steps = Steps(3 * 7 + 1, [] { FadeIn(target, 64); });
    EXPECT_EQ(steps, (std::vector<int>{22, 22}));
    const pc::VgaRegisters regs = pc::Registers();
    for (int i = 0; i < 768; ++i) ASSERT_EQ(regs.dac[i / 3][i % 3], target[i]) << i;
}

TEST_F(PaletteTest, SlowFadeInStartsFromWhatThePaletteHolds) {
    Fill(10);
    std::memset(target, 30, sizeof target);
    target[0] = 5;  // above its target: left alone
    std::vector<int> rising = Steps(1, [] { FadeIn(target, 1); });
    std::vector<int> expected = Range(11, 30, 1);
    expected.resize(64, 30);
    EXPECT_EQ(rising, expected);
    EXPECT_EQ(pc::Registers().dac[0][0], 10);
}

TEST_F(PaletteTest, FadeInByMinusTwoHoldsEachStepForTwoFrames) {
    Fill(0);
    std::memset(target, 63, sizeof target);
    std::vector<int> steps = Steps(5, [] { FadeIn(target, -2); });
    ASSERT_EQ(steps.size(), 128u);
    for (int i = 0; i < 128; ++i) EXPECT_EQ(steps[i], std::min((i + 1) / 2, 63)) << i;
}

TEST_F(PaletteTest, FadeOutBySpeedThree) {
    Fill(44);
    state.pal[7] = 63;
    WriteDac();
    std::vector<int> steps = Steps(6, [] { FadeOut(3); });
    ASSERT_EQ(steps.size(), 22u);
    EXPECT_EQ(steps[0], 42);
    EXPECT_EQ(steps[13], 3);
    EXPECT_EQ(steps[14], 0) << "black by the fifteenth step";
    EXPECT_EQ(steps, [] {
        std::vector<int> v = Range(42, 0, -3);
        v.resize(22, 0);
        return v;
    }());
    for (int i = 0; i < 768; ++i) ASSERT_EQ(state.pal[i], 0) << i;
}

TEST_F(PaletteTest, FadeOutBySpeedOneLowersACeiling) {
    Fill(20);
    state.pal[0] = 63;
    WriteDac();
    std::vector<int> dark = Steps(1, [] { FadeOut(1); });
    ASSERT_EQ(dark.size(), 64u);
    for (int i = 0; i < 44; ++i) EXPECT_EQ(dark[i], 20) << "ceilings 63 to 20, step " << i + 1;
    for (int i = 44; i < 64; ++i) EXPECT_EQ(dark[i], 63 - i) << "step " << i + 1;

    Fill(20);
    state.pal[0] = 63;
    WriteDac();
    std::vector<int> bright = Steps(0, [] { FadeOut(1); });
    EXPECT_EQ(bright, Range(63, 0, -1)) << "the first ceiling, 63, lowers nothing";
}

TEST_F(PaletteTest, FadeOutByMinusTwoTakes128Frames) {
    Fill(63);
    const uint64_t frame = pc::FrameCount();
    FadeOut(-2);
    EXPECT_EQ(pc::FrameCount(), frame + 128);
    EXPECT_EQ(pc::Registers().dac[200][2], 0);
}

TEST_F(PaletteTest, InvalidSpeedsOnlyComplain) {
    struct Case {
        int speed;
        bool in;
        const char* message;
    };
    const Case cases[] = {
        {65, true, "FadeIn: Invalid speed (65).\n"},
        {-65, true, "FadeIn: Invalid speed (-65).\n"},
        {65, false, "FadeOut: Invalid speed.\n"},
        {-65, false, "FadeOut: Invalid speed.\n"},
    };
    std::memset(target, 63, sizeof target);
    for (const Case& c : cases) {
        Fill(33);
        const uint64_t frame = pc::FrameCount();
        testing::internal::CaptureStderr();
        if (c.in)
            FadeIn(target, static_cast<int8_t>(c.speed));
        else
            FadeOut(static_cast<int8_t>(c.speed));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
        EXPECT_EQ(pc::FrameCount(), frame);
        EXPECT_EQ(pc::Registers().dac[9][1], 33);
        EXPECT_EQ(state.pal[28], 33);
    }
}

TEST_F(PaletteTest, SingleEntriesAndTheWholeTable) {
    Fill(1);
    SetDacEntry(5, 0, 0, 15);
    pc::VgaRegisters regs = pc::Registers();
    EXPECT_EQ(regs.dac[5][0], 0);
    EXPECT_EQ(regs.dac[5][2], 15);
    EXPECT_EQ(regs.dac[4][2], 1);
    EXPECT_EQ(regs.dac[6][0], 1);
    EXPECT_EQ(state.dacentry[2], 15);
    EXPECT_EQ(state.pal[17], 1) << "the working palette is not changed";

    ReadDac();
    EXPECT_EQ(state.pal[17], 15);
    EXPECT_EQ(state.pal[18], 1);
    for (int i = 0; i < 768; ++i) state.pal[i] = static_cast<uint8_t>((i * 7) % 64);
    WriteDac();
    regs = pc::Registers();
    for (int i = 0; i < 768; ++i) ASSERT_EQ(regs.dac[i / 3][i % 3], (i * 7) % 64) << i;
}

}  // namespace
}  // namespace displaytest
