#include "display/title_screen.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "base/program_state.h"
#include "display/console.h"
#include "display/copper.h"
#include "display/palette.h"
#include "display/title_image.h"
#include "display/vga.h"
#include "display_fixture.h"
#include "pc/machine.h"
#include "pc/pc.h"

namespace displaytest {
namespace {

// Frames of the title sequence besides the bounce: fade out and in (128 each), the bar's growth
// (85), the hold (70), its shrinking (85) and the slide (100).
constexpr uint64_t kFramesWithoutBounce = 128 + 128 + 85 + 70 + 85 + 100;
constexpr uint64_t kGrowthBegins = 256;

using CopperTest = DisplayFixture;

TEST_F(CopperTest, InitSetsTheBarsShape) {
    struct Case {
        uint16_t size, half, last;
        uint8_t step;
    };
    const Case cases[] = {
        {5, 1, 4, 32}, {6, 2, 5, 21}, {90, 44, 89, 1}, {127, 62, 126, 1}, {2, 0, 1, 64},
    };
    for (const Case& c : cases) {
        CopperInit(c.size);
        EXPECT_EQ(state.coppersize, c.size);
        EXPECT_EQ(state.copperhalf, c.half) << c.size;
        EXPECT_EQ(state.copperlast, c.last) << c.size;
        EXPECT_EQ(state.copperstep, c.step) << c.size;
    }
}

TEST_F(CopperTest, SizesBeyondTheLimitEndTheProgram) {
    EXPECT_EXIT(CopperInit(128), testing::ExitedWithCode(1),
                "^Copper Size exceeded \\(max\\. 127\\)$");
    EXPECT_EXIT(CopperInit(1), testing::ExitedWithCode(1),
                "^Copper Size too small \\(min\\. 2\\)$");
    EXPECT_EXIT(CopperInit(0), testing::ExitedWithCode(1), "too small");
}

class CopperBarTest : public DisplayFixture {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        textattr(0x07);
        clrscr();
        gotoxy(80, 25);  // the cursor away from the column we look at
        // What the scan-out makes of each grey level of entry 0.
        for (int level = 0; level < 64; ++level) {
            WaitRetraceStart();
            SetDacEntry(0, level, level, level);
            WaitRetraceStart();
            greys[level] = Background(pc::LastFrame(), 200);
        }
        SetDacEntry(0, 0, 0, 0);
        ASSERT_NE(greys[0], greys[63]);
    }

    static pc::Rgb Background(const pc::Frame& frame, int line) {
        return frame.pixels[line * pc::kFrameWidth + 40 * 9 + 4];
    }

    // Draws one frame of the bar and checks every scan line against the expected levels.
    void ExpectBar(uint16_t size, uint16_t position, const std::vector<int>& levels) {
        CopperInit(size);
        CopperDraw(position);
        WaitRetraceStart();
        const pc::Frame& frame = pc::LastFrame();
        for (int line = 0; line < pc::kVisibleLines; ++line)
            ASSERT_EQ(Background(frame, line), greys[levels[line]]) << "scan line " << line;
        EXPECT_EQ(pc::Registers().dac[0][0], 0) << "black again after the bar";
    }

    std::array<pc::Rgb, 64> greys{};
};

TEST_F(CopperBarTest, TheTallestBarOfTheTitleRisesAndFallsByOne) {
    std::vector<int> levels(400, 0);
    for (int line = 1; line <= 44; ++line) levels[line] = line - 1;
    for (int line = 45; line <= 88; ++line) levels[line] = 88 - line;
    ExpectBar(90, 0, levels);
}

TEST_F(CopperBarTest, TheSmallestBarIsThreeLines) {
    std::vector<int> levels(400, 0);
    levels[101] = 31;
    levels[102] = 63;
    levels[103] = 31;
    ExpectBar(5, 100, levels);
}

TEST_F(CopperBarTest, ABarNearTheBottomOfTheBounce) {
    std::vector<int> levels(400, 0);
    // size 89 at 192: half 43, last 88, step 1
    for (int n = 1; n <= 192 + 89; ++n) {
        int d = n - 192;
        if (d > 43) d = 88 - d;
        if (d < 0) d = 0;
        levels[n] = d == 0 ? 0 : d - 1;
    }
    ExpectBar(89, 192, levels);
}

TEST_F(CopperBarTest, EachDrawTakesOneFrame) {
    CopperInit(90);
    WaitRetraceStart();
    const uint64_t frame = pc::FrameCount();
    for (int i = 0; i < 10; ++i) CopperDraw(static_cast<uint16_t>(10 + 2 * i));
    EXPECT_EQ(pc::FrameCount(), frame + 10);
}

// The user's screen before the program, and a run of the title over it.
class TitleTest : public DisplayFixture {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        saved.resize(SAVED_SCREEN_BYTES);
        for (size_t i = 0; i < saved.size(); i += 2) {
            const size_t cell = i / 2;
            saved[i] = static_cast<uint8_t>('A' + (cell / 80) % 26);
            saved[i + 1] = static_cast<uint8_t>(0x10 + (cell / 80) % 7);
        }
        std::memcpy(pc::VideoMemory(), saved.data(), saved.size());
        state.savedscreen = saved.data();
        ReadDac();
        std::memcpy(state.savedpal, state.pal, sizeof state.savedpal);
        ASSERT_NE(state.savedpal[3 * 20 + 1], 0) << "the user's colour 6 is not black";
    }
    void TearDown() override {
        state.savedscreen = nullptr;
        DisplayFixture::TearDown();
    }

    // Runs the title with the cursor saved at (col, row) and a key pressed at the given frame
    // of the sequence; returns the frames it took.
    uint64_t Run(int col, int row, uint64_t keyframe, uint16_t key = 0x4800) {
        state.savedx = static_cast<uint16_t>(col);
        state.savedy = static_cast<uint16_t>(row);
        gotoxy(col, row);
        const uint64_t start = pc::FrameCount();
        pc::ScheduleAt(start + keyframe, [key] { pc::PushKey(key); });
        TitleScreen();
        return pc::FrameCount() - start;
    }

    void ExpectGivenBack() {
        const pc::VgaRegisters regs = pc::Registers();
        EXPECT_EQ(regs.attr[0x11], 0) << "border";
        EXPECT_EQ(regs.crtc[0x0C], 0) << "start address";
        EXPECT_EQ(regs.crtc[0x0D], 0) << "start address";
        EXPECT_EQ(regs.crtc[0x08], 0) << "preset row scan";
        for (int i = 0; i < 768; ++i)
            ASSERT_EQ(regs.dac[i / 3][i % 3], state.savedpal[i]) << "palette byte " << i;
        EXPECT_FALSE(kbhit()) << "the key, both its bytes, was consumed";
    }

    std::vector<uint8_t> saved;
};

TEST_F(TitleTest, AKeyDuringTheGrowthEndsTheBounceAtOnce) {
    EXPECT_EQ(Run(10, 22, kGrowthBegins + 20), kFramesWithoutBounce + 1);
    ExpectGivenBack();
}

TEST_F(TitleTest, AKeyDuringTheHoldEndsTheBounceAtOnce) {
    EXPECT_EQ(Run(10, 22, kGrowthBegins + 85 + 30, 0x1E61), kFramesWithoutBounce + 1);
    ExpectGivenBack();
}

TEST_F(TitleTest, TheBarBouncesUntilTheKey) {
    const uint64_t bounce = 200;
    const uint64_t frames = Run(10, 22, kGrowthBegins + 85 + 70 + bounce);
    EXPECT_GE(frames, kFramesWithoutBounce + bounce);
    EXPECT_LE(frames, kFramesWithoutBounce + bounce + 2);
    ExpectGivenBack();
}

TEST_F(TitleTest, ACursorOnRow22GetsItsScreenBackUnchanged) {
    Run(17, 22, kGrowthBegins);
    ExpectGivenBack();
    EXPECT_EQ(std::memcmp(pc::VideoMemory(), saved.data(), 4000), 0);
    EXPECT_EQ(std::memcmp(pc::VideoMemory() + 4000, saved.data(), 4000), 0)
        << "page 1 showed the same as the slide ended";
    EXPECT_EQ(wherex(), 17);
    EXPECT_EQ(wherey(), 22);
}

// The program ends right after the title. The last frame, which the display shows last and an
// exit shot writes, shows the user's screen as it is left: from its first row, with its own
// colours, and not where the slide left the start address and the preset row scan.
TEST_F(TitleTest, TheLastFrameShowsTheScreenAsItIsLeft) {
    Run(17, 22, kGrowthBegins);
    const uint64_t frames = pc::FrameCount();
    pc::Shutdown();
    const pc::Frame& last = pc::LastFrame();
    EXPECT_EQ(last.number, frames + 1);
    int wrong = 0;
    for (int row = 0; row < 25; ++row)
        for (int col = 0; col < 80; ++col) {
            const uint8_t* cell = saved.data() + 2 * (80 * row + col);
            wrong += last.cells[row][col].ch != cell[0] || last.cells[row][col].attr != cell[1];
        }
    EXPECT_EQ(wrong, 0) << "cells that differ from the user's screen";
    // The first scan line is the top of the first row's letters in the user's background.
    const uint8_t* bg = state.savedpal + 3 * (saved[1] >> 4);
    const pc::Rgb background{static_cast<uint8_t>(bg[0] * 255 / 63),
                             static_cast<uint8_t>(bg[1] * 255 / 63),
                             static_cast<uint8_t>(bg[2] * 255 / 63)};
    EXPECT_EQ(last.cells[0][0].bg, background);
    // Nothing left to show: a second stop draws nothing more.
    pc::Shutdown();
    EXPECT_EQ(pc::LastFrame().number, frames + 1);
}

TEST_F(TitleTest, ACursorOnRow25GetsItsScreenScrolledUpByTwoRows) {
    Run(33, 25, kGrowthBegins);
    ExpectGivenBack();
    const uint8_t* video = pc::VideoMemory();
    EXPECT_EQ(std::memcmp(video, saved.data() + 320, 23 * 160), 0);
    EXPECT_EQ(std::memcmp(video + 4000, saved.data() + 320, 23 * 160), 0);
    for (int row = 24; row <= 25; ++row) {
        for (int col = 1; col <= 80; ++col) {
            EXPECT_EQ(CharAt(col, row), ' ');
            EXPECT_EQ(AttrAt(col, row), 0x0F) << "the title's blank rows";
            const uint8_t* page1 = video + 4000 + (row - 1) * 160 + (col - 1) * 2;
            EXPECT_EQ(page1[0], ' ');
            EXPECT_EQ(page1[1], 0x06) << "the attribute of the frame's last cell";
        }
    }
    EXPECT_EQ(wherex(), 33);
    EXPECT_EQ(wherey(), 23);
}

TEST_F(TitleTest, ACursorOnRow24CountsAsOneOfTheLastTwoRows) {
    Run(1, 24, kGrowthBegins);
    EXPECT_EQ(std::memcmp(pc::VideoMemory(), saved.data() + 320, 23 * 160), 0);
    EXPECT_EQ(wherey(), 22);
}

TEST_F(TitleTest, TheTitleShowsInItsOwnColoursWithABlackBorder) {
    const uint64_t start = pc::FrameCount();
    pc::Frame held;
    pc::VgaRegisters regs{};
    pc::ScheduleAt(start + kGrowthBegins + 85 + 35, [&] {
        held = pc::LastFrame();
        regs = pc::Registers();
    });
    Run(1, 1, kGrowthBegins + 85 + 40);

    EXPECT_EQ(regs.attr[0x11], 20) << "the border is colour 20 ...";
    EXPECT_EQ(regs.dac[20][0] + regs.dac[20][1] + regs.dac[20][2], 0) << "... held black";
    for (int i = 1; i < 64; ++i) {
        if (i == 20) continue;
        EXPECT_EQ(regs.dac[i][0], defpal[3 * i]) << i;
        EXPECT_EQ(regs.dac[i][2], defpal[3 * i + 2]) << i;
    }
    EXPECT_EQ(held.border, (pc::Rgb{0, 0, 0}));
    for (int row = 1; row < 25; ++row)
        for (int col = 0; col < 80; ++col) {
            ASSERT_EQ(held.cells[row][col].ch, TITLE_IMAGE[(row * 80 + col) * 2])
                << row << " " << col;
            ASSERT_EQ(held.cells[row][col].attr, TITLE_IMAGE[(row * 80 + col) * 2 + 1]);
        }
}

// The image itself: the layout the title promises.
TEST(TitleImage, HasTheLayoutOfTheTitle) {
    auto ch = [](int col, int row) { return TITLE_IMAGE[((row - 1) * 80 + col - 1) * 2]; };
    auto attr = [](int col, int row) { return TITLE_IMAGE[((row - 1) * 80 + col - 1) * 2 + 1]; };
    auto text = [&](int row) {
        std::string s;
        for (int col = 1; col <= 80; ++col) s += static_cast<char>(ch(col, row));
        return s;
    };
    for (int row = 2; row <= 23; ++row)
        for (int col : {1, 80}) {
            EXPECT_EQ(ch(col, row), 0xB0) << row;
            EXPECT_EQ(attr(col, row), 0x06) << row;
        }
    EXPECT_EQ(attr(1, 1), 0x00);
    for (int col = 2; col <= 80; ++col) EXPECT_EQ(attr(col, 1), 0x0F);
    for (int row : {1, 24, 25}) EXPECT_EQ(text(row), std::string(80, ' ')) << row;
    for (int row = 24; row <= 25; ++row)
        for (int col = 1; col <= 80; ++col) EXPECT_EQ(attr(col, row), 0x0F);
    EXPECT_NE(text(2).find("vexo 1.14\xE1\xFD"), std::string::npos);
    EXPECT_NE(text(20).find("vexo -bugs"), std::string::npos);
    EXPECT_NE(text(21).find("vexo -?"), std::string::npos);
    EXPECT_NE(text(22).find("manual"), std::string::npos);
    const std::string press = text(23);
    const size_t at = press.find("Press a key");
    ASSERT_NE(at, std::string::npos);
    const size_t end = press.find_last_not_of(" \xB0") + 1;
    EXPECT_LE(std::abs(static_cast<int>(at) - static_cast<int>(80 - end)), 1) << "centred";
    int green = 0, yellow = 0;
    for (int row = 1; row <= 25; ++row)
        for (int col = 1; col <= 80; ++col) {
            const uint8_t a = attr(col, row);
            EXPECT_EQ(a & 0xF0, 0) << "black backgrounds";
            if (a == 0x02 || a == 0x0A) {
                EXPECT_TRUE(row >= 3 && row <= 16) << row;
                ++green;
            }
            if (a == 0x0E) {
                EXPECT_EQ(row, 11);
                EXPECT_EQ(ch(col, row), 0xFA);
                ++yellow;
            }
        }
    EXPECT_GT(green, 300);
    EXPECT_GT(yellow, 10);
    EXPECT_NE(text(15).find('@'), std::string::npos) << "the e-mail contact";
    EXPECT_EQ(attr(28, 14), 0x07);
    EXPECT_EQ(attr(28, 15), 0x08);
    EXPECT_EQ(attr(28, 16), 0x0A);
}

}  // namespace
}  // namespace displaytest
