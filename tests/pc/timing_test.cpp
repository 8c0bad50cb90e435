// The beam and the clock: retrace waits, raster polling, timer ticks and handler delivery.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "pc/machine.h"
#include "pc/pc.h"
#include "pc_test_support.h"

using namespace pctest;

namespace {

class Timing : public testing::Test {
protected:
    void SetUp() override {
        BootVirtual();
        ticks = 0;
        depth = maxdepth = 0;
    }

public:
    static int ticks;
    static int depth, maxdepth;
};

int Timing::ticks = 0;
int Timing::depth = 0;
int Timing::maxdepth = 0;

double Seconds() {
    return static_cast<double>(pc::Now()) / 1e9;
}

TEST_F(Timing, RetraceStartWaitReturnsOncePerFrame) {
    WaitRetraceStart();
    uint64_t first = pc::FrameCount();
    for (int i = 1; i <= 10; ++i) {
        WaitRetraceStart();
        EXPECT_EQ(pc::FrameCount(), first + i);
    }
}

TEST_F(Timing, RetraceStartWaitCalledDuringARetraceWaitsForTheNext) {
    WaitRetraceStart();
    uint64_t n = pc::FrameCount();
    // WaitNoRetrace, then WaitRetrace: it returns as soon as it sees the next retrace, so the
    // program is in that retrace now.
    while (inp(0x3DA) & 0x08) {
    }
    while (!(inp(0x3DA) & 0x08)) {
    }
    EXPECT_EQ(pc::FrameCount(), n + 1);
    WaitRetraceStart();
    EXPECT_EQ(pc::FrameCount(), n + 2);
}

TEST_F(Timing, SeventyFramesTakeAVirtualSecond) {
    WaitRetraceStart();
    double start = Seconds();
    WaitFrames(70);
    EXPECT_NEAR(Seconds() - start, 70 / pc::kFrameRate, 1e-4);
    EXPECT_NEAR(Seconds() - start, 1.0, 0.01);
}

TEST_F(Timing, PollingTheBlankingBitWalksFourHundredLines) {
    WaitRetraceStart();
    int lines = 0;
    bool blank = true;
    double start = Seconds();
    uint8_t s;
    // Count the visible stretches until the next retrace begins.
    while (!((s = inp(0x3DA)) & 0x08)) {
        bool nowblank = s & 0x01;
        if (blank && !nowblank) ++lines;
        blank = nowblank;
    }
    EXPECT_EQ(lines, 400);
    EXPECT_NEAR(Seconds() - start, 1 / pc::kFrameRate, 1e-5);
}

TEST_F(Timing, RetraceLastsTwoLines) {
    WaitRetraceStart();
    // The time of the read that first sees the retrace, and of the first that no longer does.
    int64_t seen = -1, gone = -1;
    while (gone < 0) {
        int64_t t = pc::Now();
        bool retrace = inp(0x3DA) & 0x08;
        if (retrace && seen < 0) seen = t;
        if (!retrace && seen >= 0) gone = t;
    }
    EXPECT_NEAR(static_cast<double>(gone - seen), 2 * 31778.0, 200);
}

void CountTick() {
    ++Timing::ticks;
}

TEST_F(Timing, TimerTicksAt18Point2Hertz) {
    DosSetVect(0x1C, CountTick);
    delay(10000);
    EXPECT_GE(ticks, 181);
    EXPECT_LE(ticks, 183);
    // The BIOS counts them too.
    uint32_t bios;
    std::memcpy(&bios, MK_FP(0x40, 0x6C), sizeof bios);
    EXPECT_EQ(bios, static_cast<uint32_t>(ticks));
}

TEST_F(Timing, DelayMovesTheBeamAndTheFrames) {
    uint64_t frames = pc::FrameCount();
    delay(1000);
    EXPECT_NEAR(static_cast<double>(pc::FrameCount() - frames), 70, 1);
    EXPECT_NEAR(Seconds(), 1.0, 0.001);
}

TEST_F(Timing, HandlersWaitWhileInterruptsAreOffAndComeAtEnable) {
    DosSetVect(0x1C, CountTick);
    disable();
    delay(1000);
    WaitFrames(10);
    EXPECT_EQ(ticks, 0);
    enable();
    // Ticks missed meanwhile are not all delivered: a PC would have lost them too.
    EXPECT_GE(ticks, 1);
    EXPECT_LE(ticks, 3);
}

TEST_F(Timing, TicksComeWhileTheProgramPollsTheRetrace) {
    DosSetVect(0x1C, CountTick);
    WaitFrames(70 * 5);
    EXPECT_NEAR(ticks, 91, 1);
}

void NestingHandler() {
    ++Timing::depth;
    Timing::maxdepth = std::max(Timing::maxdepth, Timing::depth);
    ++Timing::ticks;
    // A handler that waits and touches ports must not be interrupted by the next tick.
    delay(200);
    enable();
    WaitRetraceStart();
    --Timing::depth;
}

TEST_F(Timing, HandlersAreNeverReentered) {
    DosSetVect(0x1C, NestingHandler);
    delay(2000);
    EXPECT_GT(ticks, 1);
    EXPECT_EQ(maxdepth, 1);
}

std::vector<int> order;
void PrintScreenHandler() {
    order.push_back(5);
}

TEST_F(Timing, PrintScreenRaisesInterrupt5AtTheNextStep) {
    order.clear();
    InterruptHandler bios = DosGetVect(0x05);
    ASSERT_NE(bios, nullptr);
    DosSetVect(0x05, PrintScreenHandler);
    pc::PressPrintScreen();
    disable();
    inp(0x3DA);
    EXPECT_TRUE(order.empty());
    enable();
    EXPECT_EQ(order, std::vector<int>{5});
    DosSetVect(0x05, bios);
    pc::PressPrintScreen();
    inp(0x3DA);
    EXPECT_EQ(order.size(), 1u);
}

InterruptHandler previous = nullptr;
void ChainingHandler() {
    order.push_back(1);
    CallInterruptHandler(previous);
}
void FirstHandler() {
    order.push_back(2);
}

TEST_F(Timing, HandlersChainToThePreviousVector) {
    order.clear();
    DosSetVect(0x1C, FirstHandler);
    previous = DosGetVect(0x1C);
    DosSetVect(0x1C, ChainingHandler);
    delay(60);
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], 1);
    EXPECT_EQ(order[1], 2);
}

}  // namespace
