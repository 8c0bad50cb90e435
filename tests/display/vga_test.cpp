#include "display/vga.h"

#include <gtest/gtest.h>

#include "display_fixture.h"
#include "pc/beam.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "support/vga_state.h"

namespace displaytest {
namespace {

using VgaTest = DisplayFixture;

void SetCrtcProtect(bool on) {
    outp(0x3D4, 0x11);
    uint8_t value = inp(0x3D5);
    outp(0x3D5, static_cast<uint8_t>(on ? value | 0x80 : value & 0x7F));
}

TEST_F(VgaTest, LineCompareOfTheViewerAndOfTheExit) {
    // Mode 3 as the BIOS leaves it: registers 0 to 7 write-protected, Overflow bit 4 already set.
    const pc::VgaRegisters before = pc::Registers();
    ASSERT_TRUE(before.crtc[0x11] & 0x80);
    ASSERT_TRUE(before.crtc[0x07] & 0x10);

    SetLineCompare(383);
    pc::VgaRegisters regs = pc::Registers();
    EXPECT_EQ(regs.crtc[0x18], 0x7F);
    EXPECT_EQ(regs.crtc[0x07], before.crtc[0x07]);
    EXPECT_EQ(regs.crtc[0x09] & 0x40, 0);
    EXPECT_EQ(regs.crtc[0x09] & ~0x40, before.crtc[0x09] & ~0x40);
    EXPECT_EQ(LineCompare(regs), 383);

    SetLineCompare(-1);
    regs = pc::Registers();
    EXPECT_EQ(regs.crtc[0x18], 0xFF);
    EXPECT_EQ(regs.crtc[0x07], before.crtc[0x07]);
    EXPECT_EQ(regs.crtc[0x09] & 0x40, 0x40);
    EXPECT_EQ(regs.crtc[0x09] & ~0x40, before.crtc[0x09] & ~0x40);
    EXPECT_EQ(LineCompare(regs), 0x3FF);
}

TEST_F(VgaTest, LineCompareSetsAllTenBitsWhenTheOverflowIsWritable) {
    SetCrtcProtect(false);
    const pc::VgaRegisters before = pc::Registers();
    for (int value : {0, 0x0FF, 0x100, 0x155, 0x2AA, 0x200, 383, 0x3FF}) {
        SetLineCompare(value);
        const pc::VgaRegisters regs = pc::Registers();
        EXPECT_EQ(LineCompare(regs), value);
        EXPECT_EQ(regs.crtc[0x07] & ~0x10, before.crtc[0x07] & ~0x10) << value;
        EXPECT_EQ(regs.crtc[0x09] & ~0x40, before.crtc[0x09] & ~0x40) << value;
    }
}

TEST_F(VgaTest, PagesAndStartAddress) {
    ShowPage(4);
    EXPECT_EQ(pc::Registers().crtc[0x0C], 8000 >> 8);
    EXPECT_EQ(pc::Registers().crtc[0x0D], 8000 & 0xFF);
    SetStartAddress(0x1234);
    EXPECT_EQ(pc::Registers().crtc[0x0C], 0x12);
    EXPECT_EQ(pc::Registers().crtc[0x0D], 0x34);
    ShowPage(0);
    EXPECT_EQ(pc::Registers().crtc[0x0C], 0);
    EXPECT_EQ(pc::Registers().crtc[0x0D], 0);
}

TEST_F(VgaTest, PresetRowScanAndPixelPanning) {
    SetPresetRowScan(14);
    EXPECT_EQ(pc::Registers().crtc[0x08], 14);
    for (uint8_t pan : {uint8_t{8}, uint8_t{0}, uint8_t{5}}) {
        SetPixelPanning(pan);
        EXPECT_EQ(pc::Registers().attr[0x13] & 0x0F, pan);
        EXPECT_TRUE(pc::Registers().attrpas) << "the display stays on";
    }
}

TEST_F(VgaTest, BlinkAndPanningModeTouchOnlyTheirBits) {
    const uint8_t mode = pc::Registers().attr[0x10];
    ASSERT_TRUE(mode & 0x08) << "mode 3 blinks";
    ASSERT_FALSE(mode & 0x20);
    struct Step {
        void (*operation)(bool);
        bool on;
        uint8_t expected;
    };
    const Step steps[] = {
        {SetBlink, false, static_cast<uint8_t>(mode & ~0x08)},
        {SetPanningMode, true, static_cast<uint8_t>((mode & ~0x08) | 0x20)},
        {SetBlink, false, static_cast<uint8_t>((mode & ~0x08) | 0x20)},
        {SetBlink, true, static_cast<uint8_t>(mode | 0x20)},
        {SetPanningMode, false, mode},
    };
    for (const Step& step : steps) {
        step.operation(step.on);
        const pc::VgaRegisters regs = pc::Registers();
        EXPECT_EQ(regs.attr[0x10], step.expected);
        EXPECT_TRUE(regs.attrpas) << "the display is on again";
    }
}

class RetraceTest : public DisplayFixture {
protected:
    // Puts the beam a little way into the vertical retrace that begins the next frame, without
    // a poll (a poll would carry it on to the retrace's end).
    uint64_t IntoNextRetrace() {
        const uint64_t frame = pc::FrameCount() + 1;
        pc::AdvanceBeam(pc::RetraceStartOfFrame(frame) + 50);
        EXPECT_EQ(pc::FrameCount(), frame);
        EXPECT_TRUE(pc::InputStatusAt(pc::BeamDots()) & 0x08);
        return frame;
    }
};

TEST_F(RetraceTest, RetraceStartCalledDuringARetraceWaitsForTheNextOne) {
    const uint64_t frame = IntoNextRetrace();
    WaitRetraceStart();
    EXPECT_EQ(pc::FrameCount(), frame + 1);
    WaitRetraceStart();
    EXPECT_EQ(pc::FrameCount(), frame + 2);
}

TEST_F(RetraceTest, TheOtherWaitsReturnAtOnceWhenTheyMayAndNeverSkipAFrame) {
    const uint64_t frame = IntoNextRetrace();
    WaitRetrace();
    EXPECT_EQ(pc::FrameCount(), frame) << "already in one";
    WaitNoRetrace();
    EXPECT_FALSE(pc::InputStatusAt(pc::BeamDots()) & 0x08);
    EXPECT_EQ(pc::FrameCount(), frame);
    WaitNoRetrace();
    EXPECT_EQ(pc::FrameCount(), frame) << "not in one";
    WaitRetrace();
    EXPECT_EQ(pc::FrameCount(), frame + 1);
}

}  // namespace
}  // namespace displaytest
