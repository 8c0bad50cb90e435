// The window display on SDL's offscreen video driver: what it shows at whole scales and in the
// 4:3 shape, and the end of a run whose window is closed.
#include "front/window/window.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "front/keys/keyboard.h"
#include "front/script/frame_image.h"
#include "front/script/png_writer.h"
#include "front/script/shots.h"
#include "pc/display.h"
#include "pc/machine.h"
#include "pc/pc.h"

namespace {

class Window : public testing::Test {
protected:
    void Boot(int scale, bool aspect43) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // No graphics driver to load (and to leak): the software renderer draws as exactly.
        setenv("SDL_RENDER_DRIVER", "software", 1);
        setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
        pc::Settings settings{.virtualclock = true};
        display = front::WindowDisplay({.aspect43 = aspect43, .scale = scale});
        pc::AttachDisplay(display);
        pc::Boot(settings, "vexo");
        front::ResetKeyboard();
        pc::OnFrame([this](const pc::Frame& frame) {
            if (frame.number == wanted) seen = frame;
        });
        // Something on the screen, so that the machine opens the window.
        for (int i = 0; i < 80 * 25; ++i) {
            MK_FP(0xB800, static_cast<uint16_t>(2 * i))[0] = static_cast<uint8_t>('A' + i % 26);
            MK_FP(0xB800, static_cast<uint16_t>(2 * i))[1] = static_cast<uint8_t>(i % 127 + 1);
        }
        BiosSetBorderColor(2);
    }
    void TearDown() override { pc::Shutdown(); }
    static void WaitForFrame(uint64_t frame) {
        while (pc::FrameCount() < frame) BiosKeyAvailable();
    }
    // The window's picture at a frame, and the frame itself with its border.
    void Shoot(uint64_t frame, front::RgbImage* shown, front::RgbImage* source) {
        // Test runs in parallel share the temporary folder: a name of this test and process.
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        const std::string path = std::string(testing::TempDir()) + "/vexo-window-shot-" +
                                 test->test_suite_name() + "." + test->name() + "-" +
                                 std::to_string(getpid()) + ".png";
        wanted = frame;
        front::ArmShots({{frame, path}});
        WaitForFrame(frame + 1);
        front::WriteExitShots();  // the pictures are written in the background
        std::string error;
        ASSERT_TRUE(front::ReadPng(path, shown, &error)) << error;
        ASSERT_EQ(seen.number, frame);
        *source = front::FrameImage(seen);
        std::remove(path.c_str());
    }
    static pc::Rgb At(const front::RgbImage& image, int x, int y) {
        const uint8_t* p = &image.rgb[(static_cast<size_t>(y) * image.width + x) * 3];
        return {p[0], p[1], p[2]};
    }

    pc::Display display;
    uint64_t wanted = 0;
    pc::Frame seen;
};

TEST_F(Window, ShowsTheExactPixelsScaledByWholeFactors) {
    Boot(2, false);
    front::RgbImage shown, source;
    Shoot(30, &shown, &source);
    ASSERT_EQ(shown.width, 2 * front::kImageWidth);
    ASSERT_EQ(shown.height, 2 * front::kImageHeight);
    for (int y = 0; y < shown.height; ++y) {
        for (int x = 0; x < shown.width; ++x) {
            ASSERT_EQ(At(shown, x, y), At(source, x / 2, y / 2)) << x << "," << y;
        }
    }
    EXPECT_NE(At(shown, 0, 0), (pc::Rgb{0, 0, 0})) << "the border colour is shown";
}

TEST_F(Window, TheVgaShapeMakesEveryLineAThirdTaller) {
    Boot(1, true);
    front::RgbImage shown, source;
    Shoot(30, &shown, &source);
    ASSERT_EQ(shown.width, front::kImageWidth);
    ASSERT_EQ(shown.height, 562);  // 416 lines × 1.35
    // Each line of the window is the nearest line of the frame (within the rounding of the
    // renderer), and the lines come in order.
    int last = 0;
    for (int y = 0; y < shown.height; ++y) {
        const double exact = (y + 0.5) * front::kImageHeight / shown.height;
        int match = -1;
        for (int r = std::max(0, static_cast<int>(exact) - 1);
             r <= std::min(front::kImageHeight - 1, static_cast<int>(exact) + 1); ++r) {
            if (std::equal(shown.rgb.begin() + y * shown.width * 3,
                           shown.rgb.begin() + (y + 1) * shown.width * 3,
                           source.rgb.begin() + r * source.width * 3)) {
                match = r;
                if (r >= last) break;
            }
        }
        ASSERT_GE(match, last) << "window line " << y;
        last = match;
    }
}

TEST_F(Window, ClosingTheWindowPressesEsc) {
    Boot(1, false);
    WaitForFrame(10);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    uint16_t key = 0;
    for (int i = 0; i < 100 && !BiosKeyAvailable(&key); ++i) {
    }
    EXPECT_EQ(key, 0x011B);
}

TEST_F(Window, AClosedWindowEndsAProgramThatDoesNotQuit) {
    EXPECT_EXIT(
        {
            Boot(1, false);
            WaitForFrame(10);
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
            // A program that takes its keys and goes on, on the real clock's time.
            for (;;) {
                display.pollinput(10'000'000);
                while (BiosKeyAvailable()) BiosReadKey();
            }
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
