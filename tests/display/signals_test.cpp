#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/program_state.h"
#include "display/beep_flash.h"
#include "display/timer_tick.h"
#include "display/vga.h"
#include "display_fixture.h"
#include "pc/machine.h"
#include "pc/pc.h"

namespace displaytest {
namespace {

class SignalsTest : public DisplayFixture {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        chained = 0;
        state.oldint1c = [] { ++chained; };
    }
    static int chained;
};
int SignalsTest::chained = 0;

int PulseBlue() {
    return pc::Registers().dac[20][2];
}

TEST_F(SignalsTest, TheTimerTickPulsesTheBlueOfColourSix) {
    std::vector<int> blue;  // after each tick
    for (int i = 0; i < 200; ++i) {
        TimerTick();
        blue.push_back(PulseBlue());
        ASSERT_EQ(pc::Registers().dac[20][0], 63);
        ASSERT_EQ(pc::Registers().dac[20][1], 63);
    }
    EXPECT_EQ(blue[0], 0) << "first tick";
    EXPECT_EQ(blue[2], 2) << "third tick";
    EXPECT_EQ(blue[62], 62) << "63rd tick";
    EXPECT_EQ(blue[64], 60);
    EXPECT_EQ(blue[122], 2);
    EXPECT_EQ(blue[124], 0);
    EXPECT_EQ(blue[126], 2);
    for (int i = 1; i < 200; i += 2) EXPECT_EQ(blue[i], blue[i - 1]) << "even ticks rest: " << i;
    for (int b : blue) {
        ASSERT_LE(b, 62);
        ASSERT_EQ(b % 2, 0);
    }
    EXPECT_EQ(chained, 100) << "the previous handler hears every second tick";
}

TEST_F(SignalsTest, TheSpinnerTurnsEveryFourthAnimationTick) {
    uint8_t* cell = MK_FP(0xB800, 2 * 20);
    busycell = cell;
    cell[0] = ':';
    cell[1] = 0x4E;
    SetBusy(true);
    std::string shown;
    for (int i = 0; i < 34; ++i) {
        TimerTick();
        if (i % 8 == 0) shown += static_cast<char>(cell[0]);
        if (i % 8 == 6) {
            EXPECT_EQ(cell[0], shown.back()) << "it rests between its steps";
        }
    }
    EXPECT_EQ(shown, "|/-\\|");
    EXPECT_EQ(cell[1], 0x4E) << "the attribute stays";

    SetBusy(false);
    EXPECT_EQ(cell[0], ':');
    for (int i = 0; i < 16; ++i) TimerTick();
    EXPECT_EQ(cell[0], ':') << "stopped";

    // On again it resumes where it stopped: 17 animation ticks so far, phase 1, so its next
    // step is the fourth animation tick from here.
    SetBusy(true);
    for (int i = 0; i < 6; ++i) TimerTick();
    EXPECT_EQ(cell[0], ':');
    TimerTick();
    EXPECT_EQ(cell[0], '/');
}

TEST_F(SignalsTest, StoppingTheSpinnerAlwaysLeavesTheColon) {
    uint8_t* cell = MK_FP(0xB800, 2 * 33);
    busycell = cell;
    cell[0] = 'x';
    SetBusy(false);
    EXPECT_EQ(cell[0], ':');
    busycell = nullptr;
    SetBusy(false);  // before the status line has placed it: nothing to write
    SetBusy(true);
    TimerTick();
}

// Busy work and input still coming each keep the spinner turning; the colon comes back only
// once both have stopped, in either order.
TEST_F(SignalsTest, TheSpinnerTurnsWhileEitherReasonHolds) {
    uint8_t* cell = MK_FP(0xB800, 2 * 40);
    busycell = cell;
    struct Order {
        void (*first)(bool);
        void (*second)(bool);
    };
    for (const Order order : {Order{SetBusy, SetInputComing}, Order{SetInputComing, SetBusy}}) {
        cell[0] = ':';
        order.first(true);
        order.second(true);
        for (int i = 0; i < 8; ++i) TimerTick();
        ASSERT_NE(cell[0], ':') << "turning";
        order.first(false);
        EXPECT_NE(cell[0], ':') << "the other reason still holds";
        const uint8_t before = cell[0];
        for (int i = 0; i < 8; ++i) TimerTick();
        EXPECT_NE(cell[0], before) << "and it goes on turning";
        order.second(false);
        EXPECT_EQ(cell[0], ':');
        for (int i = 0; i < 16; ++i) TimerTick();
        EXPECT_EQ(cell[0], ':') << "stopped";
    }
}

TEST_F(SignalsTest, InstalledTheHandlerRunsFromTheTimer) {
    state.oldint1c = DosGetVect(0x1C);
    DosSetVect(0x1C, TimerTick);
    const int64_t start = pc::Now();
    while (pc::Now() - start < 1'000'000'000) WaitRetraceStart();
    DosSetVect(0x1C, state.oldint1c);
    // About 18.2 ticks, 9 or 10 of them animation ticks: blue 16 or 18.
    EXPECT_GE(PulseBlue(), 16);
    EXPECT_LE(PulseBlue(), 18);
}

TEST_F(SignalsTest, PrintScreenOnlyRaisesTheRequest) {
    PrintScreenHook();
    EXPECT_EQ(printreq, 1);
    PrintScreenHook();
    EXPECT_EQ(printreq, 1) << "a second press merges with the first";
    printreq = 0;
    pc::PressPrintScreen();
    WaitRetraceStart();
    EXPECT_EQ(printreq, 0) << "the BIOS's handler is not ours";
    DosSetVect(0x05, PrintScreenHook);
    pc::PressPrintScreen();
    WaitRetraceStart();
    EXPECT_EQ(printreq, 1);
}

TEST_F(SignalsTest, SilentBeepLastsAsLongAsTheBeep) {
    int64_t start = pc::Now();
    Beep(1);
    const int64_t loud = pc::Now() - start;
    EXPECT_FALSE(pc::SpeakerOn());
    start = pc::Now();
    Beep(0);
    const int64_t silent = pc::Now() - start;
    EXPECT_EQ(silent, loud);
    EXPECT_EQ(loud, 100'000'000) << "20 rounds of 5 ms of the virtual clock";
}

TEST_F(SignalsTest, BeepSoundsSixHundredFiftyHertz) {
    std::vector<unsigned> heard;
    pc::OnFrame([&](const pc::Frame&) {
        if (pc::SpeakerOn()) heard.push_back(pc::SpeakerHz());
    });
    Beep(1);
    EXPECT_FALSE(heard.empty());
    for (unsigned hz : heard) EXPECT_EQ(hz, 650u);
    heard.clear();
    Beep(0);
    EXPECT_TRUE(heard.empty());
}

TEST_F(SignalsTest, FlashShowsTheBorderInColourTwelve) {
    // The BIOS sets the overscan register to what the attribute palette makes of the colour.
    const uint8_t lightred = pc::Registers().attr[12];
    const uint8_t black = pc::Registers().attr[0];
    ASSERT_NE(lightred, black);
    std::vector<int> border;
    pc::OnFrame([&](const pc::Frame&) { border.push_back(pc::Registers().attr[0x11]); });
    Flash(0);
    pc::OnFrame([](const pc::Frame&) {});
    EXPECT_GE(border.size(), 6u) << "100 ms of frames";
    EXPECT_EQ(border, std::vector<int>(border.size(), lightred)) << "for the whole beep";
    EXPECT_EQ(pc::Registers().attr[0x11], black);
}

}  // namespace
}  // namespace displaytest
