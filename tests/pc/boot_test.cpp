// Booting: the DOS screen, the BIOS data area, the far heap and the settings.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pc/far_heap.h"
#include "pc/far_heap_limit.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "pc_test_support.h"

using namespace pctest;

namespace {

std::string ScreenRow(int row) {
    std::string s;
    const uint8_t* v = pc::VideoMemory();
    for (int c = 0; c < 80; ++c) s += static_cast<char>(v[(row * 80 + c) * 2]);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

TEST(Boot, ShowsBannerPromptAndCommandLine) {
    BootVirtual();
    EXPECT_NE(ScreenRow(0).find("virtual PC"), std::string::npos);
    EXPECT_EQ(ScreenRow(1), "");
    EXPECT_EQ(ScreenRow(2), "C:\\>vexo test");
    EXPECT_EQ(pc::VideoMemory()[2 * 160 + 1], 0x07);
    uint8_t row = 0, col = 99;
    BiosGetCursorPos(&row, &col);
    EXPECT_EQ(row, 3);
    EXPECT_EQ(col, 0);
}

TEST(Boot, LongCommandLineWrapsAndTheCursorGoesBelowIt) {
    pc::AttachDisplay(pc::Display{});
    std::string cmd = "vexo " + std::string(90, 'x');
    pc::Boot(VirtualSettings(), cmd);
    EXPECT_EQ(ScreenRow(2), ("C:\\>" + cmd).substr(0, 80));
    EXPECT_EQ(ScreenRow(3), ("C:\\>" + cmd).substr(80));
    uint8_t row = 0, col = 99;
    BiosGetCursorPos(&row, &col);
    EXPECT_EQ(row, 4);
    EXPECT_EQ(col, 0);
}

TEST(Boot, BiosDataAreaDescribesMode3) {
    BootVirtual();
    const uint8_t* bda = MK_FP(0x40, 0);
    EXPECT_EQ(bda[0x49], 3);
    EXPECT_EQ(bda[0x4A] | bda[0x4B] << 8, 80);
    EXPECT_EQ(bda[0x84], 24);
    EXPECT_EQ(bda[0x4C] | bda[0x4D] << 8, 4096);
    EXPECT_EQ(bda[0x63] | bda[0x64] << 8, 0x3D4);
    EXPECT_EQ(bda[0x60], 7);  // cursor end, then start
    EXPECT_EQ(bda[0x61], 6);
    EXPECT_EQ(bda[0x17], 0);
}

TEST(Boot, MemoryIsMappedBySegmentAndOffset) {
    BootVirtual();
    EXPECT_EQ(MK_FP(0xB800, 0), pc::VideoMemory());
    EXPECT_EQ(MK_FP(0xB800, 16000), pc::VideoMemory() + 16000);
    EXPECT_EQ(MK_FP(0xBC00, 0), pc::VideoMemory() + 0x4000);  // the same byte by another name
    EXPECT_EQ(MK_FP(0x0000, 0x0417), MK_FP(0x0040, 0x0017));
}

TEST(BootDeath, UnmappedMemoryIsAFault) {
    BootVirtual();
    EXPECT_DEATH(MK_FP(0xA000, 0), "no memory at A000:0000");
}

[[noreturn]] void UseTheMachineUnbooted() {
    // A fresh process: nothing has booted the machine.
    BiosSetVideoMode(3);
    WaitFrames(2);
    bool blanks = pc::VideoMemory()[0] == ' ' && pc::VideoMemory()[1] == 0x07;
    std::exit(pc::FrameCount() == 2 && blanks && pc::Now() < 1'000'000'000 ? 0 : 1);
}

TEST(BootDeath, MachineUsedWithoutBootBootsHeadless) {
    EXPECT_EXIT(UseTheMachineUnbooted(), testing::ExitedWithCode(0), "");
}

TEST(Boot, BootingAgainResetsTheMachine) {
    BootVirtual();
    pc::PushKey(0x1E61);
    SetDac(0, 63, 63, 63);
    WaitFrames(5);
    DosSetVect(0x1C, [] { std::abort(); });
    pc::ScheduleAt(1000, [] { std::abort(); });
    BootVirtual();
    EXPECT_FALSE(BiosKeyAvailable());
    EXPECT_EQ(pc::Registers().dac[0][0], 0);
    EXPECT_EQ(pc::FrameCount(), 0u);
    EXPECT_EQ(pc::Now(), 0);
    delay(100);  // neither the old handler nor the old action runs
    EXPECT_GT(pc::FrameCount(), 0u);
}

TEST(FarHeap, CountsEveryBlockAgainstItsCapacity) {
    pc::Settings s = VirtualSettings();
    s.farheap = 40 << 10;
    BootVirtual(s);
    EXPECT_EQ(farcoreleft(), size_t{40 << 10});
    void* a = farmalloc(16000);
    ASSERT_NE(a, nullptr);
    size_t left = farcoreleft();
    EXPECT_LE(left, size_t{(40 << 10) - 16000});
    EXPECT_GE(left, size_t{(40 << 10) - 16000 - 64});
    EXPECT_EQ(farmalloc(left + 1), nullptr);
    void* b = farcalloc(100, 10);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(static_cast<uint8_t*>(b)[999], 0);
    void* c = farrealloc(b, 5000);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(farrealloc(c, 1 << 20), nullptr);  // too big: the old block stays
    farfree(a);
    farfree(c);
    EXPECT_EQ(farcoreleft(), size_t{40 << 10});
}

TEST(FarHeap, DefaultCapacity) {
    pc::Settings s = VirtualSettings();
    s.farheap = 0;
    BootVirtual(s);
    EXPECT_EQ(farcoreleft(), pc::kDefaultFarHeap);
}

TEST(FarHeap, WantedSizeIsCappedAtHalfOfEachRoom) {
    constexpr uint64_t kNone = pc::kUnlimitedMemory;
    constexpr uint64_t kGiB = uint64_t{1} << 30;
    struct Case {
        const char* what;
        size_t wanted;
        pc::MemoryRoom room;
        size_t heap;
    } cases[] = {
        {"nothing bounds it", size_t{1} << 40, {kNone, kNone, kNone}, size_t{1} << 40},
        {"within every room", 64u << 20, {kGiB, kGiB, kGiB}, 64u << 20},
        {"physical memory", size_t{1} << 40, {4 * kGiB, kNone, kNone}, 2 * kGiB},
        {"address space limit", 1u << 30, {16 * kGiB, 600u << 20, kNone}, 300u << 20},
        {"data limit", 1u << 30, {16 * kGiB, kNone, 100u << 20}, 50u << 20},
        {"the smallest room", 1u << 30, {kGiB, 300u << 20, 200u << 20}, 100u << 20},
        {"no room left", 64u << 20, {kGiB, 0, kNone}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(pc::FarHeapWithin(c.wanted, c.room), c.heap) << c.what;
}

TEST(FarHeap, BootUnderAnAddressSpaceLimitTakesHalfOfWhatIsLeft) {
    // In a child of its own: the limit stays there.
    EXPECT_EXIT(
        {
            struct rlimit limit;
            getrlimit(RLIMIT_AS, &limit);
            FILE* statm = std::fopen("/proc/self/statm", "r");
            unsigned long long pages = 0;
            if (!statm || std::fscanf(statm, "%llu", &pages) != 1) std::exit(3);
            std::fclose(statm);
            const uint64_t inuse = pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
            limit.rlim_cur = inuse + (256u << 20);
            if (setrlimit(RLIMIT_AS, &limit) != 0) std::exit(3);
            pc::Settings s = VirtualSettings();
            s.farheap = size_t{1} << 40;
            BootVirtual(s);
            // Half of the 256 MB left, less what the boot itself took.
            const size_t heap = farcoreleft();
            if (heap <= (128u << 20) && heap >= (96u << 20))
                std::fprintf(stderr, "heap:half\n");
            else
                std::fprintf(stderr, "heap:%zu\n", heap);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "^heap:half\n$");
}

// The machine's settings from the environment: each case sets the variables it names, the others
// are unset.
class SettingsEnv : public testing::Test {
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    static void Clear() {
        for (const char* v : {"VEXO_FARHEAP", "VEXO_PRINTER"}) unsetenv(v);
    }
};

TEST_F(SettingsEnv, Defaults) {
    pc::Settings s = pc::SettingsFromEnvironment();
    EXPECT_FALSE(s.virtualclock);
    EXPECT_EQ(s.farheap, pc::kDefaultFarHeap);
    EXPECT_TRUE(s.printer.empty());
    EXPECT_EQ(s.idlelimit, 60);
}

TEST_F(SettingsEnv, ValuesAreRead) {
    setenv("VEXO_FARHEAP", "40k", 1);
    setenv("VEXO_PRINTER", "/tmp/printer.txt", 1);
    pc::Settings s = pc::SettingsFromEnvironment();
    EXPECT_EQ(s.farheap, size_t{40960});
    EXPECT_EQ(s.printer, "/tmp/printer.txt");
}

TEST_F(SettingsEnv, SizesTakeSuffixes) {
    const std::pair<const char*, size_t> cases[] = {
        {"1000", 1000}, {"64k", 64u << 10}, {"3M", 3u << 20}, {"1g", size_t{1} << 30}};
    for (const auto& [text, bytes] : cases) {
        setenv("VEXO_FARHEAP", text, 1);
        EXPECT_EQ(pc::SettingsFromEnvironment().farheap, bytes) << text;
    }
}

using SettingsEnvDeath = SettingsEnv;

TEST_F(SettingsEnvDeath, BadValuesEndTheProgram) {
    const std::pair<const char*, const char*> cases[] = {{"VEXO_FARHEAP", "12q"},
                                                         {"VEXO_FARHEAP", "k"},
                                                         {"VEXO_FARHEAP", "0"},
                                                         {"VEXO_FARHEAP", "99999999999999999999"}};
    for (const auto& [name, value] : cases) {
        Clear();
        setenv(name, value, 1);
        EXPECT_EXIT(pc::SettingsFromEnvironment(), testing::ExitedWithCode(1),
                    std::string("vexo: ") + name + "=\"")
            << name << "=" << value;
    }
}

}  // namespace
