// Key scripts and shots on the headless machine with its virtual clock: frame-exact.
#include "front/headless/headless.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "front/keys/keyboard.h"
#include "front/script/frame_image.h"
#include "front/script/keyscript.h"
#include "front/script/png_writer.h"
#include "front/script/shots.h"
#include "pc/display.h"
#include "pc/machine.h"
#include "pc/pc.h"

namespace {

// Boots a machine on the virtual clock for each test, so frame numbers follow from the script and
// the polling, not from the speed of the computer.
class Headless : public testing::Test {
protected:
    void SetUp() override {
        pc::Settings settings{.virtualclock = true};
        pc::AttachDisplay(front::HeadlessDisplay(settings));
        pc::Boot(settings, "vexo");
        front::ResetKeyboard();
    }
    // A script that does not parse fails with the parser's error and schedules nothing. The
    // assertion returns from this helper only, not from the test that called it.
    void Script(const char* text) {
        std::string error;
        auto events = front::ParseKeyScript(text, &error);
        ASSERT_TRUE(events.has_value()) << error;
        front::ScheduleKeyScript(*events);
    }
    // Lets the machine run as a program does that polls the keyboard.
    static void WaitForFrame(uint64_t frame) {
        while (pc::FrameCount() < frame) BiosKeyAvailable();
    }
    static std::string TempPath(const char* name) {
        return std::string(testing::TempDir()) + "/" + std::to_string(getpid()) + "-" + name;
    }
};

// "@70" is a frame of the run, "@+140" counts from the key before it (70 + 140 = 210), and a key
// without a time comes one frame later (211). BiosReadKey waits for its key, so the frame count
// right after it is the frame the key came in.
TEST_F(Headless, KeysArriveAtTheirFrames) {
    Script("@70 PgDn @+140 Ctrl-PgDn j");
    EXPECT_EQ(BiosReadKey(), 0x5100);
    EXPECT_EQ(pc::FrameCount(), 70u);
    EXPECT_EQ(BiosReadKey(), 0x7600);
    EXPECT_EQ(pc::FrameCount(), 210u);
    EXPECT_EQ(BiosReadKey(), 0x246A);
    EXPECT_EQ(pc::FrameCount(), 211u);
}

TEST_F(Headless, AltIsHeldUntilTheNextKey) {
    // As the line editor reads them: the key, then the shift flags.
    Script("@10 Alt-c Alt-q 'x'");
    // Alt-c types no character, so the low byte is 0. Alt must still be down after the read, as
    // the flags are asked for only then.
    EXPECT_EQ(BiosReadKey(), 0x2E00);
    EXPECT_TRUE(BiosShiftFlags() & KF_ALT);
    EXPECT_EQ(BiosReadKey(), 0x1000);
    EXPECT_TRUE(BiosShiftFlags() & KF_ALT);
    EXPECT_EQ(BiosReadKey(), 0x2D78);
    EXPECT_FALSE(BiosShiftFlags() & KF_ALT);
}

TEST_F(Headless, ScrollLockToggles) {
    Script("@10 ScrollLock @20 ScrollLock");
    // The flag is compared with its first value, so the test holds whether the lock starts on or
    // off.
    const uint8_t before = BiosShiftFlags() & KF_SCROLL;
    WaitForFrame(11);
    EXPECT_NE(BiosShiftFlags() & KF_SCROLL, before);
    WaitForFrame(21);
    EXPECT_EQ(BiosShiftFlags() & KF_SCROLL, before);
}

int printscreens = 0;
uint64_t printscreenframe = 0;
void CountPrintScreen() {
    ++printscreens;
    printscreenframe = pc::FrameCount();
}

TEST_F(Headless, PrintScreenRaisesInterrupt5) {
    printscreens = 0;
    DosSetVect(0x05, CountPrintScreen);
    Script("@30 PrtSc");
    // Runs ten frames past the key, so an interrupt raised more than once would be counted.
    WaitForFrame(40);
    EXPECT_EQ(printscreens, 1);
    EXPECT_EQ(printscreenframe, 30u);
}

TEST_F(Headless, ShotsWriteTheFrameWithItsBorder) {
    const std::string path = TempPath("shot.png");
    std::remove(path.c_str());
    pc::Frame seen;
    pc::OnFrame([&](const pc::Frame& frame) {
        if (frame.number == 40) seen = frame;
    });
    BiosSetBorderColor(4);  // red: the border shows in the picture
    front::ArmShots({{40, path}});
    WaitForFrame(41);
    front::WriteExitShots();  // the pictures are written in the background
    front::RgbImage image;
    std::string error;
    ASSERT_TRUE(front::ReadPng(path, &image, &error)) << error;
    ASSERT_EQ(seen.number, 40u) << "no frame 40 was recorded";
    EXPECT_EQ(image.width, front::kImageWidth);
    EXPECT_EQ(image.height, front::kImageHeight);
    EXPECT_EQ(image.rgb, front::FrameImage(seen).rgb);
    // The border must not be black, or a picture lacking it could look the same. The first byte of
    // rgb is the red of the corner pixel, which lies in the border.
    EXPECT_NE(seen.border, (pc::Rgb{0, 0, 0}));
    EXPECT_EQ(image.rgb[0], seen.border.r);
    std::remove(path.c_str());
}

TEST_F(Headless, ExitShotIsWrittenWhenTheProgramEnds) {
    // Not by process id: the death test's child computes the name again.
    const std::string path = std::string(testing::TempDir()) + "/vexo-front-exit-shot.png";
    std::remove(path.c_str());
    // The block runs in a child process. The shot without a frame is written at exit, while frame
    // 100000 is not reached in a run that stops after frame 5, so the child must report that
    // picture as not written.
    EXPECT_EXIT(
        {
            front::ArmShots({{std::nullopt, path}, {100000, TempPath("never.png")}});
            WaitForFrame(5);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "the run ended before frame 100000; .*never.png not written");
    front::RgbImage image;
    std::string error;
    ASSERT_TRUE(front::ReadPng(path, &image, &error)) << error;
    EXPECT_EQ(image.width, front::kImageWidth);
    std::remove(path.c_str());
}

}  // namespace
