// The scan-out, frame by frame on the virtual clock: the picture a VGA draws from video memory
// and its registers, line by line as the beam passes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/machine.h"
#include "pc/pc.h"
#include "pc_test_support.h"
#include "png_reader.h"

using namespace pctest;

namespace {

constexpr pc::Rgb kBlack{0, 0, 0}, kGrey{170, 170, 170}, kRed{255, 0, 0};

void Put(int byte, uint8_t ch, uint8_t attr) {
    pc::VideoMemory()[byte] = ch;
    pc::VideoMemory()[byte + 1] = attr;
}

// Video memory as the reference frames have it.
void FillReferenceMemory() {
    BiosSetVideoMode(3);
    for (int i = 0; i < 80; ++i) Put(2 * i, static_cast<uint8_t>('0' + (i & 7)), 0x9F);
    for (int r = 0; r < 25; ++r) {
        for (int c = 0; c < 160; ++c) {
            uint8_t ch = static_cast<uint8_t>((c >= 80 ? 'a' : 'A') + r);
            uint8_t attr = static_cast<uint8_t>(0x10 | (c & 0x0F) | (c & 1 ? 0x80 : 0));
            Put(16000 + r * 320 + 2 * c, ch, attr);
        }
    }
}

void SetModeControlBits(uint8_t set, uint8_t clear) {
    inp(0x3DA);
    outp(0x3C0, 0x10);
    uint8_t mode = inp(0x3C1);
    inp(0x3DA);
    outp(0x3C0, 0x20);
    mode = static_cast<uint8_t>((mode & ~clear) | set);
    inp(0x3DA);
    outp(0x3C0, 0x10);
    outp(0x3C0, mode);
    inp(0x3DA);
    outp(0x3C0, 0x20);
}

// The registers of the reference frames, in their order.
void SetReferenceRegisters(int linecompare, int preset, int pan) {
    CrtcWrite(0x13, 0x50);
    SetStartAddress(8000);
    SetLineCompare(linecompare);
    CrtcWrite(0x08, static_cast<uint8_t>(preset));
    SetModeControlBits(0x20, 0x08);
    AttrWrite(0x13, static_cast<uint8_t>(pan));
}

uint8_t Snap(uint8_t v) {
    return static_cast<uint8_t>((v + 42) / 85 * 85);
}
pc::Rgb SnapToTextColour(pc::Rgb p) {
    return pc::Rgb{Snap(p.r), Snap(p.g), Snap(p.b)};
}

class ScanOut : public testing::Test {
protected:
    void SetUp() override { BootVirtual(); }
    // Registers written now are all in force two retraces later.
    static const pc::Frame& Settle() {
        WaitFrames(3);
        return pc::LastFrame();
    }
};

struct Reference {
    const char* file;
    int linecompare, preset, pan;
};

class ReferenceFrames : public ScanOut, public testing::WithParamInterface<Reference> {};

TEST_P(ReferenceFrames, MatchARealVgaPixelForPixel) {
    const Reference& ref = GetParam();
    Image image;
    std::string error;
    ASSERT_TRUE(
        ReadPng(std::string(VEXO_SOURCE_DIR) + "/tests/pc/vga_reference/" + ref.file, image, error))
        << error;
    ASSERT_EQ(image.width, pc::kFrameWidth);
    ASSERT_EQ(image.height, pc::kFrameHeight);
    // The emulator wrote its frames through a 16-bit RGB surface (42 came out as 168, 21 as 80
    // or 84, 63 as 248 or 252); every colour of the text mode is a multiple of 85 in 8 bits, so
    // snapping each component to the nearest one gives the colours exactly.
    for (pc::Rgb& p : image.pixels) p = SnapToTextColour(p);

    FillReferenceMemory();
    SetReferenceRegisters(ref.linecompare, ref.preset, ref.pan);
    const pc::Frame& frame = Settle();

    // The emulator drew the panned frame without its panning (its rows above the split show
    // cells 0 to 79 with their edges at multiples of 9, although its notes say they are shifted
    // by H + 1): a real VGA, and this one, shift them. So the part above the split is held
    // against the reference moved by that shift; the split area, the preset row scan and the
    // colours are compared as they are.
    int shift = ref.pan < 8 ? ref.pan + 1 : 0;
    int mismatches = 0;
    std::string first;
    for (int y = 0; y < pc::kFrameHeight; ++y) {
        bool above = y <= ref.linecompare;
        for (int x = 0; x < pc::kFrameWidth; ++x) {
            // The cursor blinks in the first cell of the split area.
            bool cursorcell = x < 9 && y > ref.linecompare && y <= ref.linecompare + 16;
            if (cursorcell) continue;
            int refx = above ? x + shift : x;
            if (refx >= pc::kFrameWidth) continue;  // the 81st cell, which the reference lacks
            pc::Rgb want = image.At(refx, y), got = Pixel(frame, x, y);
            if (want == got) continue;
            if (mismatches++ == 0)
                first = "first at x " + std::to_string(x) + " y " + std::to_string(y) + ": want " +
                        std::to_string(want.r) + "," + std::to_string(want.g) + "," +
                        std::to_string(want.b) + " got " + std::to_string(got.r) + "," +
                        std::to_string(got.g) + "," + std::to_string(got.b);
        }
    }
    EXPECT_EQ(mismatches, 0) << first;
}

INSTANTIATE_TEST_SUITE_P(Vga, ReferenceFrames,
                         testing::Values(Reference{"viewer-layout.png", 383, 0, 8},
                                         Reference{"split-351-preset-14-pan-5.png", 351, 14, 5}),
                         [](const auto& p) {
                             const Reference& r = p.param;
                             return "Split" + std::to_string(r.linecompare) + "Preset" +
                                    std::to_string(r.preset) + "Pan" + std::to_string(r.pan);
                         });

// A whole frame, copied.
pc::Frame Capture() {
    WaitFrames(3);
    return pc::LastFrame();
}

bool SameRow(const pc::Frame& a, int ya, const pc::Frame& b, int yb, int from = 0, int shift = 0) {
    for (int x = from; x + shift < pc::kFrameWidth; ++x)
        if (Pixel(a, x, ya) != Pixel(b, x + shift, yb)) return false;
    return true;
}

TEST_F(ScanOut, BootScreenShowsGreyOnBlack) {
    const pc::Frame& f = Settle();
    EXPECT_EQ(f.cells[2][0].ch, 'C');
    EXPECT_EQ(f.cells[2][3].ch, '>');
    EXPECT_EQ(f.cells[2][0].attr, 0x07);
    EXPECT_EQ(f.cells[2][0].fg, kGrey);
    EXPECT_EQ(f.cells[2][0].bg, kBlack);
    EXPECT_EQ(f.border, kBlack);
    EXPECT_EQ(f.cursorstart, 13);  // the BIOS's 6-7 underline in a 16-line cell
    EXPECT_EQ(f.cursorend, 14);
}

TEST_F(ScanOut, SplitAt383ShowsAddressZeroInTheLastSixteenLines) {
    for (int c = 0; c < 160; ++c) Put(2 * c, 'S', 0x1F);
    for (int i = 16000; i < 0x8000; i += 2) Put(i, 'V', 0x2E);
    CrtcWrite(0x13, 0x50);
    SetStartAddress(8000);
    SetLineCompare(383);
    const pc::Frame& f = Settle();
    for (int c = 0; c < 80; ++c) {
        EXPECT_EQ(f.cells[24][c].ch, 'S') << c;
        EXPECT_EQ(f.cells[23][c].ch, 'V') << c;
        EXPECT_EQ(f.cells[0][c].ch, 'V') << c;
    }
    EXPECT_EQ(Pixel(f, 8, 383), (pc::Rgb{0, 170, 0}));  // green background of the view
    EXPECT_EQ(Pixel(f, 8, 384), (pc::Rgb{0, 0, 170}));  // blue of the status row
    EXPECT_EQ(Pixel(f, 8, 399), (pc::Rgb{0, 0, 170}));
}

TEST_F(ScanOut, StartAddress8000ShowsVideoMemoryFromByte16000) {
    Put(16000, 'Q', 0x4E);
    Put(16000 + 160, 'R', 0x4E);
    SetStartAddress(8000);
    const pc::Frame& f = Settle();
    EXPECT_EQ(f.cells[0][0].ch, 'Q');
    EXPECT_EQ(f.cells[1][0].ch, 'R');  // rows of 80 cells with the offset of mode 3
    EXPECT_EQ(f.cells[0][0].fg, (pc::Rgb{255, 255, 85}));
    EXPECT_EQ(f.cells[0][0].bg, (pc::Rgb{170, 0, 0}));
}

TEST_F(ScanOut, VideoAddressesWrapAt32KiB) {
    Put(0x7FFE, 'W', 0x07);
    Put(0, 'Z', 0x07);
    SetStartAddress(0x3FFF);
    const pc::Frame& f = Settle();
    EXPECT_EQ(f.cells[0][0].ch, 'W');
    EXPECT_EQ(f.cells[0][1].ch, 'Z');
}

TEST_F(ScanOut, PresetRowScanMovesThePictureAboveTheSplitUp) {
    FillReferenceMemory();
    SetReferenceRegisters(383, 0, 8);
    BiosSetCursorShape(0x20, 0);  // its blinking is not what these frames compare
    pc::Frame still = Capture();
    for (int k : {1, 2, 7, 14, 15}) {
        CrtcWrite(0x08, static_cast<uint8_t>(k));
        pc::Frame moved = Capture();
        for (int y = 0; y + k <= 383; ++y)
            ASSERT_TRUE(SameRow(moved, y, still, y + k)) << "preset " << k << " line " << y;
        for (int y = 384; y < 400; ++y)
            ASSERT_TRUE(SameRow(moved, y, still, y)) << "preset " << k << " split line " << y;
    }
}

TEST_F(ScanOut, PixelPanningMovesThePartAboveTheSplitOnly) {
    FillReferenceMemory();
    SetReferenceRegisters(383, 0, 8);
    BiosSetCursorShape(0x20, 0);  // its blinking is not what these frames compare
    pc::Frame still = Capture();
    for (int pan = 0; pan <= 8; ++pan) {
        int shift = pan == 8 ? 0 : pan + 1;
        AttrWrite(0x13, static_cast<uint8_t>(pan));
        pc::Frame moved = Capture();
        for (int y = 0; y <= 383; ++y)
            ASSERT_TRUE(SameRow(moved, y, still, y, 0, shift)) << "pan " << pan << " line " << y;
        for (int y = 384; y < 400; ++y)
            ASSERT_TRUE(SameRow(moved, y, still, y)) << "pan " << pan << " split line " << y;
    }
    // With the panning mode off the split area moves as well.
    SetModeControlBits(0, 0x20);
    AttrWrite(0x13, 2);
    pc::Frame all = Capture();
    EXPECT_TRUE(SameRow(all, 390, still, 390, 0, 3));
    EXPECT_FALSE(SameRow(all, 390, still, 390));
}

TEST_F(ScanOut, BlinkOffShowsBrightBackgrounds) {
    Put(0, 'B', 0x9F);
    SetModeControlBits(0, 0x08);
    Settle();
    for (int i = 0; i < 64; ++i) {
        WaitRetraceStart();
        const pc::Cell& cell = pc::LastFrame().cells[0][0];
        ASSERT_EQ(cell.bg, (pc::Rgb{85, 85, 255})) << i;
        ASSERT_EQ(cell.fg, (pc::Rgb{255, 255, 255})) << i;
    }
}

TEST_F(ScanOut, BlinkOnBlinksTheForegroundOverDarkBackgrounds) {
    Put(0, 'B', 0x9F);
    Put(2, 'N', 0x1F);  // bit 7 clear: steady
    int shown = 0, hidden = 0, runs = 0;
    bool last = true;
    for (int i = 0; i < 128; ++i) {
        WaitRetraceStart();
        const pc::Frame& f = pc::LastFrame();
        ASSERT_EQ(f.cells[0][0].bg, (pc::Rgb{0, 0, 170}));
        ASSERT_EQ(f.cells[0][1].fg, (pc::Rgb{255, 255, 255}));
        bool visible = f.cells[0][0].fg != f.cells[0][0].bg;
        visible ? ++shown : ++hidden;
        if (i > 0 && visible != last) ++runs;
        last = visible;
    }
    EXPECT_EQ(shown, 64);
    EXPECT_EQ(hidden, 64);
    EXPECT_GE(runs, 3);  // it changes every 32 frames
    EXPECT_LE(runs, 4);
}

TEST_F(ScanOut, DacWriteInTheMiddleOfAFrameColoursOnlyTheLinesAfterIt) {
    WaitRetraceStart();
    WaitLine(200);
    SetDac(0, 63, 0, 0);
    WaitRetraceStart();
    const pc::Frame& f = pc::LastFrame();
    EXPECT_EQ(Pixel(f, 700, 199), kBlack);
    EXPECT_EQ(Pixel(f, 700, 200), kRed);
    EXPECT_EQ(Pixel(f, 700, 399), kRed);
    // The row of cells that the change cut in half shows the mean of its lines.
    EXPECT_EQ(f.cells[12][79].bg, (pc::Rgb{128, 0, 0}));
    EXPECT_EQ(f.cells[11][79].bg, kBlack);
    EXPECT_EQ(f.cells[13][79].bg, kRed);
    WaitRetraceStart();
    EXPECT_EQ(Pixel(pc::LastFrame(), 700, 0), kRed);
}

// The copper bar of the title screen: DAC entry 0 reprogrammed in every horizontal blanking.
TEST_F(ScanOut, CopperBarColoursEachScanLine) {
    const int size = 90, half = size / 2 - 1, lastline = size - 1, step = (128 / (size / 2)) / 2;
    const int p = 0;
    WaitRetraceStart();
    for (int n = 1; n <= p + size; ++n) {
        int d = n - p;
        if (d > half) d = lastline - d;
        if (d < 0) d = 0;
        outp(0x3C8, 0);
        uint8_t level = d == 0 ? 0 : static_cast<uint8_t>(step * d - 1);
        disable();
        while (inp(0x3DA) & 0x01) {
        }
        while (!(inp(0x3DA) & 0x01)) {
        }
        for (int k = 0; k < 3; ++k) outp(0x3C9, level);
    }
    while (!(inp(0x3DA) & 0x01)) {
    }
    outp(0x3C8, 0);
    for (int k = 0; k < 3; ++k) outp(0x3C9, 0);
    enable();
    WaitRetraceStart();
    const pc::Frame& f = pc::LastFrame();
    auto grey = [](int level) {
        uint8_t v = static_cast<uint8_t>((level * 255 + 31) / 63);
        return pc::Rgb{v, v, v};
    };
    EXPECT_EQ(Pixel(f, 700, 0), kBlack);
    for (int n = 1; n <= 44; ++n) EXPECT_EQ(Pixel(f, 700, n), grey(n - 1)) << n;
    for (int n = 45; n <= 88; ++n) EXPECT_EQ(Pixel(f, 700, n), grey(88 - n)) << n;
    for (int n = 89; n < 400; ++n) ASSERT_EQ(Pixel(f, 700, n), kBlack) << n;
}

TEST_F(ScanOut, StartAddressAndPresetTakeEffectAtTheNextFrame) {
    Put(16000, 'Q', 0x07);
    WaitRetraceStart();
    WaitLine(100);
    SetStartAddress(8000);
    CrtcWrite(0x08, 4);
    WaitRetraceStart();
    pc::Frame torn = pc::LastFrame();
    WaitRetraceStart();
    pc::Frame next = pc::LastFrame();
    // The CRTC loads both at the top of the frame: no frame shows half of each.
    EXPECT_EQ(torn.cells[0][0].ch, 'v');
    EXPECT_EQ(torn.cells[20][0].ch, ' ');
    EXPECT_EQ(next.cells[0][0].ch, 'Q');
}

TEST_F(ScanOut, CursorAtAddress80IsOutOfSightInTheViewerLayout) {
    FillReferenceMemory();
    SetReferenceRegisters(383, 0, 8);
    BiosSetCursorPos(1, 0);  // console column 1, row 2
    for (int i = 0; i < 40; ++i) {
        WaitRetraceStart();
        for (int r = 0; r < 25; ++r)
            for (int c = 0; c < 80; ++c)
                ASSERT_FALSE(pc::LastFrame().cells[r][c].cursor) << r << "," << c;
    }
}

TEST_F(ScanOut, CursorBlinksSixteenFramesOnSixteenOff) {
    FillReferenceMemory();
    SetReferenceRegisters(383, 0, 8);
    BiosSetCursorPos(0, 0);  // address 0: the first cell of the status row
    Settle();
    int on = 0, changes = 0;
    bool last = false;
    for (int i = 0; i < 96; ++i) {
        WaitRetraceStart();
        const pc::Frame& f = pc::LastFrame();
        bool shown = f.cells[24][0].cursor;
        if (shown) {
            ++on;
            // Drawn on its scan lines 13 and 14 in the cell's foreground, all nine columns.
            for (int x = 0; x < 9; ++x) {
                EXPECT_EQ(Pixel(f, x, 384 + 13), (pc::Rgb{255, 255, 255}));
                EXPECT_EQ(Pixel(f, x, 384 + 14), (pc::Rgb{255, 255, 255}));
            }
        }
        for (int r = 0; r < 24; ++r) ASSERT_FALSE(f.cells[r][0].cursor);
        if (i > 0 && shown != last) ++changes;
        last = shown;
    }
    EXPECT_EQ(on, 48);
    EXPECT_GE(changes, 5);
    EXPECT_LE(changes, 6);
    // Hidden by CRTC 0x0A bit 5.
    BiosSetCursorShape(0x20, 0);
    for (int i = 0; i < 40; ++i) {
        WaitRetraceStart();
        ASSERT_FALSE(pc::LastFrame().cells[24][0].cursor);
    }
}

TEST_F(ScanOut, LineGraphicsCharactersFillTheNinthColumn) {
    Put(0, 0xC4, 0x07);  // horizontal line, row 7 of the glyph
    Put(2, 0xB3, 0x07);  // vertical line, outside 0xC0-0xDF
    Put(4, 'M', 0x07);
    const pc::Frame& on = Settle();
    EXPECT_EQ(Pixel(on, 8, 7), kGrey);
    EXPECT_EQ(Pixel(on, 7, 7), kGrey);
    EXPECT_EQ(Pixel(on, 9 + 8, 7), kBlack);
    EXPECT_EQ(Pixel(on, 18 + 8, 7), kBlack);
    SetModeControlBits(0, 0x04);
    const pc::Frame& off = Settle();
    EXPECT_EQ(Pixel(off, 8, 7), kBlack);
    EXPECT_EQ(Pixel(off, 7, 7), kGrey);
}

TEST_F(ScanOut, DisplayBlanksWhilePaletteAddressSourceIsClear) {
    BiosSetBorderColor(12);
    inp(0x3DA);
    outp(0x3C0, 0x00);
    const pc::Frame& f = Settle();
    for (int y = 0; y < 400; y += 7)
        for (int x = 0; x < 720; x += 5) ASSERT_EQ(Pixel(f, x, y), kBlack);
    EXPECT_EQ(f.border, kBlack);
    inp(0x3DA);
    outp(0x3C0, 0x20);
    EXPECT_EQ(Settle().border, (pc::Rgb{255, 85, 85}));  // border colour 12, light red
}

TEST_F(ScanOut, FrameCallbacksSeeEveryFrame) {
    std::vector<uint64_t> numbers;
    pc::OnFrame([&](const pc::Frame& f) { numbers.push_back(f.number); });
    WaitFrames(5);
    ASSERT_EQ(numbers.size(), 5u);
    for (size_t i = 1; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], numbers[i - 1] + 1);
    EXPECT_EQ(numbers.back(), pc::FrameCount());
    EXPECT_EQ(pc::LastFrame().number, pc::FrameCount());
}

// Frames without their pixels, for a display that shows only the cells: the same cells as with
// them, blinking, the cursor and a colour changed in the middle of a frame included. Turned on
// again, the next frame has its pixels as though they had never been off.
std::vector<pc::Frame> RunOfFrames(bool pixels) {
    BootVirtual();
    FillReferenceMemory();
    SetReferenceRegisters(351, 14, 5);
    pc::SetFramePixels(pixels);
    std::vector<pc::Frame> frames;
    for (int i = 0; i < 40; ++i) {
        WaitRetraceStart();
        if (i == 10) SetModeControlBits(0x08, 0);  // blinking
        if (i == 20) {
            WaitLine(200);
            SetDac(1, 63, 0, 0);
        }
        frames.push_back(pc::LastFrame());
    }
    pc::SetFramePixels(true);
    WaitRetraceStart();
    frames.push_back(pc::LastFrame());
    return frames;
}

TEST_F(ScanOut, FramesWithoutPixelsHoldTheSameCells) {
    const std::vector<pc::Frame> with = RunOfFrames(true);
    const std::vector<pc::Frame> without = RunOfFrames(false);
    ASSERT_EQ(with.size(), without.size());
    for (size_t i = 0; i + 1 < with.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_TRUE(without[i].pixels.empty());
        EXPECT_EQ(with[i].pixels.size(), static_cast<size_t>(pc::kFrameWidth) * pc::kFrameHeight);
        EXPECT_EQ(without[i].border, with[i].border);
        for (int r = 0; r < pc::kTextRows; ++r)
            for (int c = 0; c < pc::kTextColumns; ++c)
                ASSERT_EQ(without[i].cells[r][c], with[i].cells[r][c]) << r << "," << c;
    }
    EXPECT_TRUE(without.back().pixels == with.back().pixels) << "the pixels back";
}

}  // namespace
