// The BIOS keyboard buffer, key waits on the virtual clock and scheduled actions.
#include <gtest/gtest.h>

#include <vector>

#include "pc/machine.h"
#include "pc/pc.h"
#include "pc_test_support.h"

using namespace pctest;

namespace {

class Keyboard : public testing::Test {
protected:
    void SetUp() override { BootVirtual(); }
};

TEST_F(Keyboard, KeysComeOutInTheOrderTheyWentIn) {
    EXPECT_FALSE(BiosKeyAvailable());
    pc::PushKey(0x1E61);  // a
    pc::PushKey(0x5100);  // Page Down
    pc::PushKey(0x48E0);  // grey Up
    uint16_t key = 0;
    ASSERT_TRUE(BiosKeyAvailable(&key));
    EXPECT_EQ(key, 0x1E61);
    EXPECT_TRUE(BiosKeyAvailable(&key));  // a peek does not take it
    EXPECT_EQ(BiosReadKey(), 0x1E61);
    EXPECT_EQ(BiosReadKey(), 0x5100);
    EXPECT_EQ(BiosReadKey(), 0x48E0);
    EXPECT_FALSE(BiosKeyAvailable());
}

TEST_F(Keyboard, BufferHoldsFifteenKeysAndBeepsAtTheSixteenth) {
    for (uint16_t i = 1; i <= 15; ++i) pc::PushKey(i);
    EXPECT_FALSE(pc::SpeakerOn());
    pc::PushKey(16);
    EXPECT_TRUE(pc::SpeakerOn());
    for (uint16_t i = 1; i <= 15; ++i) EXPECT_EQ(BiosReadKey(), i);
    EXPECT_FALSE(BiosKeyAvailable());
    delay(300);
    EXPECT_FALSE(pc::SpeakerOn());  // the beep was brief
    // The ring buffer goes on working after wrapping around.
    for (uint16_t i = 20; i < 30; ++i) pc::PushKey(i);
    for (uint16_t i = 20; i < 30; ++i) EXPECT_EQ(BiosReadKey(), i);
}

TEST_F(Keyboard, ShiftFlagsLiveInTheBiosDataArea) {
    pc::SetShiftFlags(KF_SCROLL | KF_ALT, 0);
    EXPECT_EQ(BiosShiftFlags(), KF_SCROLL | KF_ALT);
    EXPECT_EQ(*MK_FP(0x40, 0x17), KF_SCROLL | KF_ALT);
    pc::SetShiftFlags(KF_NUM, KF_ALT);
    EXPECT_EQ(BiosShiftFlags(), KF_SCROLL | KF_NUM);
    *MK_FP(0x40, 0x17) &= static_cast<uint8_t>(~KF_SCROLL);  // a program restoring the locks
    EXPECT_EQ(BiosShiftFlags(), KF_NUM);
}

TEST_F(Keyboard, ReadKeyWaitsForAScheduledKey) {
    uint64_t when = pc::FrameCount() + 35;
    pc::ScheduleAt(when, [] { pc::PushKey(0x011B); });
    EXPECT_EQ(BiosReadKey(), 0x011B);
    EXPECT_EQ(pc::FrameCount(), when);
}

TEST_F(Keyboard, ScheduledActionsRunInOrderAtTheirRetrace) {
    std::vector<std::pair<int, uint64_t>> runs;
    pc::ScheduleAt(5, [&] { runs.push_back({1, pc::FrameCount()}); });
    pc::ScheduleAt(3, [&] { runs.push_back({2, pc::FrameCount()}); });
    pc::ScheduleAt(5, [&] { runs.push_back({3, pc::FrameCount()}); });
    delay(1000);  // the clock jumps over them
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0], std::make_pair(2, uint64_t{3}));
    EXPECT_EQ(runs[1], std::make_pair(1, uint64_t{5}));
    EXPECT_EQ(runs[2], std::make_pair(3, uint64_t{5}));
}

TEST_F(Keyboard, ScheduledActionSeesTheFrameJustFinished) {
    uint64_t seen = 0;
    pc::ScheduleAt(4, [&] { seen = pc::LastFrame().number; });
    WaitFrames(6);
    EXPECT_EQ(seen, 4u);
}

// A step of a walk between two key tests, as the virtual clock counts it: 302 dot clocks.
constexpr double kWalkStepNs = 302 * 40000.0 / 1007;

TEST_F(Keyboard, APollingLoopTakesAWalksTimeButTheTestAfterAReadReturnsAtOnce) {
    pc::PushKey(0x1E61);
    pc::PushKey(0x1F73);
    WaitRetraceStart();
    int64_t before = pc::Now();
    // Throwing away waiting keys after a read: no time passes.
    EXPECT_EQ(BiosReadKey(), 0x1E61);
    while (BiosKeyAvailable()) BiosReadKey();
    EXPECT_EQ(pc::Now(), before);
    // A loop that does nothing but ask: each of its empty tests, like the last one above, is a
    // step of a walk.
    for (int i = 0; i < 21; ++i) ASSERT_FALSE(BiosKeyAvailable());
    EXPECT_NEAR(static_cast<double>(pc::Now() - before), 21 * kWalkStepNs, 100);
}

// However many frames are scheduled for (shots, keys later on), a walk of key tests takes the
// same virtual time: it does not jump to the next thing to happen.
TEST_F(Keyboard, AWalksTimeDoesNotDependOnWhatIsScheduled) {
    std::vector<int64_t> took;
    for (bool crowded : {false, true}) {
        BootVirtual();
        if (crowded)
            for (uint64_t f = 1; f < 2000; ++f) pc::ScheduleAt(f, [] {});
        pc::ScheduleAt(5000, [] {});
        WaitRetraceStart();
        const int64_t before = pc::Now();
        for (int i = 0; i < 20000; ++i) ASSERT_FALSE(BiosKeyAvailable());
        took.push_back(pc::Now() - before);
    }
    EXPECT_EQ(took[0], took[1]);
    EXPECT_NEAR(static_cast<double>(took[0]), 19999 * kWalkStepNs, 1e4);
}

TEST_F(Keyboard, TicksComeWhileALoopTestsForKeys) {
    int ticks = 0;
    static int* counter = nullptr;
    counter = &ticks;
    DosSetVect(0x1C, [] { ++*counter; });
    // A second of tests, as a long walk makes them: the 18.2 ticks of a second.
    const int tests = static_cast<int>(1e9 / kWalkStepNs);
    for (int i = 0; i < tests; ++i) ASSERT_FALSE(BiosKeyAvailable());
    EXPECT_GE(ticks, 17);
    EXPECT_LE(ticks, 19);
}

TEST_F(Keyboard, AnimationTestingForKeysKeepsItsPace) {
    WaitRetraceStart();
    uint64_t frames = pc::FrameCount();
    for (int i = 0; i < 70; ++i) {
        WaitRetraceStart();
        ASSERT_FALSE(BiosKeyAvailable());
        ASSERT_FALSE(BiosKeyAvailable());  // twice in a row, as at the end of a row
    }
    EXPECT_EQ(pc::FrameCount(), frames + 70);
}

TEST_F(Keyboard, PollingLoopFindsAScheduledKey) {
    pc::ScheduleAt(100, [] { pc::PushKey(0x2064); });
    int polls = 0;
    while (!BiosKeyAvailable()) ++polls;
    EXPECT_EQ(BiosReadKey(), 0x2064);
    EXPECT_EQ(pc::FrameCount(), 100u);
    // The key came at the retrace that ends frame 100, 1.43 s in: as many steps of a walk.
    EXPECT_NEAR(polls, 100 / 70.086 * 1e9 / kWalkStepNs, 200);
}

using KeyboardDeath = Keyboard;

TEST_F(KeyboardDeath, HeadlessRunWithNothingMoreToDoEnds) {
    pc::Settings s = VirtualSettings();
    s.idlelimit = 2;
    BootVirtual(s);
    EXPECT_EXIT(BiosReadKey(), testing::ExitedWithCode(3), "vexo: headless: nothing more to do");
}

TEST_F(KeyboardDeath, IdleLimitCountsFromTheLastScheduledAction) {
    pc::Settings s = VirtualSettings();
    s.idlelimit = 1;
    BootVirtual(s);
    pc::ScheduleAt(140, [] {});  // two seconds in
    EXPECT_EXIT({ BiosReadKey(); }, testing::ExitedWithCode(3), "nothing more to do");
    // Before the limit runs out nothing ends: a key scheduled within it is read.
    BootVirtual(s);
    pc::ScheduleAt(140, [] { pc::ScheduleAt(200, [] { pc::PushKey(0x1C0D); }); });
    EXPECT_EQ(BiosReadKey(), 0x1C0D);
    EXPECT_EQ(pc::FrameCount(), 200u);
}

}  // namespace
