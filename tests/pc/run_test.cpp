// Running a program on the machine: Run boots from the environment, passes the command line,
// returns the program's exit code; the real clock paces frames without burning a core.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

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

TEST(RealClock, FramesFollowTheRetraceWaits) {
    pc::Settings s = VirtualSettings();
    s.virtualclock = false;
    BootVirtual(s);
    WaitRetraceStart();
    uint64_t n = pc::FrameCount();
    WaitFrames(5);
    EXPECT_EQ(pc::FrameCount(), n + 5);
    // A raster loop still walks the lines one by one.
    int lines = 0;
    bool blank = true;
    uint8_t st;
    while (!((st = inp(0x3DA)) & 0x08)) {
        if (blank && !(st & 0x01)) ++lines;
        blank = st & 0x01;
    }
    EXPECT_EQ(lines, 400);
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
