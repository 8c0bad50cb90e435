// Running a program on the machine: Run boots from the environment, passes the command line,
// returns the program's exit code; the real clock paces frames without burning a core.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "pc/beam.h"
#include "pc/clock.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "pc_test_support.h"

using namespace pctest;

namespace {

std::string Row(int row) {
    std::string s;
    for (int c = 0; c < 80; ++c) s += static_cast<char>(pc::VideoMemory()[(row * 80 + c) * 2]);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

int Program(int argc, char** argv) {
    // What DOS would have shown before starting us: the prompt with the command.
    if (Row(2) != "C:\\>vexo notes.txt -ww") return 10;
    if (argc != 3 || std::string(argv[1]) != "notes.txt") return 11;
    if (farcoreleft() != 40960) return 12;
    return 5;
}

[[noreturn]] void RunFromTheShell() {
    setenv("VEXO_DISPLAY", "headless", 1);
    setenv("VEXO_FARHEAP", "40k", 1);
    pc::AttachDisplay(pc::Display{});
    char a0[] = "/usr/local/bin/vexo", a1[] = "notes.txt", a2[] = "-ww";
    char* argv[] = {a0, a1, a2, nullptr};
    std::exit(pc::Run(pc::SettingsFromEnvironment(), 3, argv, Program));
}

TEST(RunDeath, BootsFromTheEnvironmentAndReturnsTheProgramsCode) {
    EXPECT_EXIT(RunFromTheShell(), testing::ExitedWithCode(5), "");
}

// The number of retraces that real time has reached since boot. A program may come late (a busy
// machine takes the processor away): the frames real time has passed meanwhile are counted
// then, never before their time.
uint64_t FramesRealTimeReached() {
    const uint64_t now = pc::RealDots();
    const uint64_t first = pc::RetraceStartOfFrame(1);
    return now < first ? 0 : (now - first) / pc::kDotsPerFrame + 1;
}

TEST(RealClock, FramesFollowTheRetraceWaits) {
    pc::Settings s = VirtualSettings();
    s.virtualclock = false;
    BootVirtual(s);
    WaitRetraceStart();
    for (int i = 0; i < 5; ++i) {
        const uint64_t before = pc::FrameCount();
        WaitRetraceStart();
        EXPECT_GT(pc::FrameCount(), before) << "each wait sees a retrace of its own";
        EXPECT_LE(pc::FrameCount(), FramesRealTimeReached()) << "a frame before its time";
    }
    // A raster loop still walks the lines one by one: each poll moves the beam to the next
    // change of the status, two a line, instead of spinning for the frame's 6 ms.
    const uint64_t frame = pc::FrameCount();
    int lines = 0, polls = 0;
    bool blank = true;
    uint8_t st;
    while (!((st = inp(0x3DA)) & 0x08)) {
        ++polls;
        if (blank && !(st & 0x01)) ++lines;
        blank = st & 0x01;
    }
    EXPECT_LE(polls, 2 * lines + 1);
    // Lines are left out only when real time reached the retrace first: the program was held
    // up in the middle of the loop.
    if (FramesRealTimeReached() <= frame) {
        EXPECT_EQ(lines, 400);
    }
    EXPECT_LE(lines, 400);
}

// A poll that comes after real time has passed a retrace start (the program slept, or was held
// up) finds the beam at the start of the last retrace reached, not beyond: the retrace lasts two
// lines (64 us), less than a wake-up may take, and a program waiting for it must not miss it.
TEST(RealClock, APollThatComesLateFindsTheLastRetrace) {
    pc::Settings s = VirtualSettings();
    s.virtualclock = false;
    BootVirtual(s);
    for (useconds_t pause : {15'000u, 23'000u, 31'000u, 47'000u}) {
        WaitRetraceStart();
        while (inp(0x3DA) & 0x08) {
        }
        const uint64_t seen = pc::FrameCount();
        usleep(pause);  // longer than a frame: at least one retrace start passes meanwhile
        const uint64_t reached = FramesRealTimeReached();
        ASSERT_GT(reached, seen);
        EXPECT_TRUE(inp(0x3DA) & 0x08) << "after a pause of " << pause << " us";
        EXPECT_GE(pc::FrameCount(), reached) << "after a pause of " << pause << " us";
    }
}

TEST(RealClock, ScheduledKeyReachesAWaitingRead) {
    pc::Settings s = VirtualSettings();
    s.virtualclock = false;
    BootVirtual(s);
    pc::ScheduleAt(pc::FrameCount() + 3, [] { pc::PushKey(0x011B); });
    EXPECT_EQ(BiosReadKey(), 0x011B);
    EXPECT_FALSE(BiosKeyAvailable());
    EXPECT_FALSE(BiosKeyAvailable());  // the second empty test sleeps until the next tick
}

}  // namespace
