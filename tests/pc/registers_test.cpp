// Port semantics of the VGA registers as a DOS program sees them.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "pc/machine.h"
#include "pc/pc.h"
#include "pc_test_support.h"

using namespace pctest;

namespace {

class Registers : public testing::Test {
protected:
    void SetUp() override { BootVirtual(); }
};

TEST_F(Registers, Mode3CrtcDefaults) {
    auto r = pc::Registers();
    EXPECT_EQ(r.crtc[0x13], 0x28);  // offset: 80 cells per row
    EXPECT_EQ(r.crtc[0x0C], 0x00);
    EXPECT_EQ(r.crtc[0x0D], 0x00);
    EXPECT_EQ(r.crtc[0x18], 0xFF);
    EXPECT_EQ(r.crtc[0x07] & 0x10, 0x10);
    EXPECT_EQ(r.crtc[0x09] & 0x40, 0x40);  // line compare 0x3FF: no split
    EXPECT_EQ(r.crtc[0x09] & 0x1F, 15);    // 16-line cells
    EXPECT_EQ(r.crtc[0x11] & 0x80, 0x80);  // registers 0-7 protected
    EXPECT_EQ(r.crtc[0x10], 0x9C);         // retrace from line 412
}

TEST_F(Registers, WriteProtectKeepsRegisters0To7ButLetsLineCompareBit8Through) {
    uint8_t horizontal = CrtcRead(0x00);
    CrtcWrite(0x00, 0x12);
    EXPECT_EQ(CrtcRead(0x00), horizontal);

    uint8_t overflow = CrtcRead(0x07);
    CrtcWrite(0x07, 0x00);
    EXPECT_EQ(CrtcRead(0x07), overflow & ~0x10);
    CrtcWrite(0x07, 0xFF);
    EXPECT_EQ(CrtcRead(0x07), overflow | 0x10);

    CrtcWrite(0x11, CrtcRead(0x11) & 0x7F);
    CrtcWrite(0x00, 0x12);
    EXPECT_EQ(CrtcRead(0x00), 0x12);
}

TEST_F(Registers, OutpwSendsIndexThenValue) {
    outpw(0x3D4, 0x5013);
    EXPECT_EQ(pc::Registers().crtc[0x13], 0x50);
    EXPECT_EQ(inp(0x3D4), 0x13);
}

TEST_F(Registers, LineCompareTakesTenBitsFromThreeRegisters) {
    struct Case {
        int value;
        uint8_t low, overflowbit4, maxscanbit6;
    };
    const Case cases[] = {{-1, 0xFF, 0x10, 0x40},
                          {383, 0x7F, 0x10, 0x00},
                          {351, 0x5F, 0x10, 0x00},
                          {200, 0xC8, 0x00, 0x00}};
    for (const Case& c : cases) {
        SetLineCompare(c.value);
        auto r = pc::Registers();
        EXPECT_EQ(r.crtc[0x18], c.low) << c.value;
        EXPECT_EQ(r.crtc[0x07] & 0x10, c.overflowbit4) << c.value;
        EXPECT_EQ(r.crtc[0x09] & 0x40, c.maxscanbit6) << c.value;
        EXPECT_EQ(r.crtc[0x09] & 0x1F, 15) << c.value;  // the other bits stay
    }
}

TEST_F(Registers, AttributeFlipFlopIsResetByInputStatusRead) {
    inp(0x3DA);
    outp(0x3C0, 0x33);  // index 0x13, display on
    outp(0x3C0, 0x25);  // data: panning 5 (bit 5 is not part of the register)
    EXPECT_EQ(pc::Registers().attr[0x13], 0x05);

    outp(0x3C0, 0x31);  // a second pair: index 0x11, then data
    inp(0x3DA);         // ... but the read puts the flip-flop back to index
    outp(0x3C0, 0x33);
    outp(0x3C0, 0x03);
    auto r = pc::Registers();
    EXPECT_EQ(r.attr[0x11], 0x00);
    EXPECT_EQ(r.attr[0x13], 0x03);
}

TEST_F(Registers, PaletteAddressSourceBlanksTheDisplayAndGuardsThePalette) {
    inp(0x3DA);
    outp(0x3C0, 0x10);  // index 0x10 with PAS clear
    EXPECT_FALSE(pc::Registers().attrpas);
    EXPECT_EQ(inp(0x3C1), 0x0C);  // mode control of mode 3
    inp(0x3DA);
    outp(0x3C0, 0x20);
    EXPECT_TRUE(pc::Registers().attrpas);

    // Palette registers take writes only while PAS is clear.
    AttrWrite(0x01, 0x3F);
    EXPECT_EQ(pc::Registers().attr[0x01], 0x01);
    inp(0x3DA);
    outp(0x3C0, 0x01);
    outp(0x3C0, 0x3F);
    outp(0x3C0, 0x20);
    EXPECT_EQ(pc::Registers().attr[0x01], 0x3F);
}

TEST_F(Registers, Mode3AttributeDefaults) {
    const uint8_t palette[16] = {0,    1,    2,    3,    4,    5,    0x14, 7,
                                 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
    auto r = pc::Registers();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(r.attr[i], palette[i]) << i;
    EXPECT_EQ(r.attr[0x10], 0x0C);
    EXPECT_EQ(r.attr[0x12], 0x0F);
    EXPECT_EQ(r.attr[0x13], 0x08);
    EXPECT_EQ(AttrRead(0x13), 0x08);
}

TEST_F(Registers, DacIndicesAdvanceByTriples) {
    outp(0x3C8, 5);
    const uint8_t values[6] = {1, 2, 3, 4, 5, 6};
    for (uint8_t v : values) outp(0x3C9, v);
    EXPECT_EQ(inp(0x3C8), 7);
    EXPECT_EQ(inp(0x3C7) & 0x03, 0x00);  // write mode

    outp(0x3C7, 5);
    EXPECT_EQ(inp(0x3C7) & 0x03, 0x03);  // read mode
    for (uint8_t v : values) EXPECT_EQ(inp(0x3C9), v);
    // The read index moved on to entry 7 as well.
    auto r = pc::Registers();
    EXPECT_EQ(inp(0x3C9), r.dac[7][0]);
    EXPECT_EQ(r.dac[6][2], 6);
}

// A string output leaves the registers as its bytes written one by one would: the DAC's
// entries and index, the attribute controller's alternation of index and data.
TEST_F(Registers, AStringOutputIsItsBytesInTurn) {
    struct Case {
        const char* what;
        uint16_t indexport, port;
        uint8_t index;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"two DAC entries and a third begun", 0x3C8, 0x3C9, 3, {10, 20, 30, 40, 50, 60, 70}},
        {"attribute palette registers", 0, 0x3C0, 0, {0x01, 0x3F, 0x02, 0x15, 0x11, 0x04}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto write = [&](bool string) {
            BootVirtual();
            inp(0x3DA);
            if (c.indexport) outp(c.indexport, c.index);
            if (string) {
                outsb(c.port, c.bytes.data(), c.bytes.size());
            } else {
                for (uint8_t b : c.bytes) outp(c.port, b);
            }
            outp(0x3C0, 0x20);  // the display on again after the attribute writes
            return std::make_pair(pc::Registers(), inp(0x3C8));
        };
        const auto [one, oneindex] = write(false);
        const auto [string, stringindex] = write(true);
        EXPECT_EQ(std::memcmp(string.dac, one.dac, sizeof one.dac), 0);
        EXPECT_EQ(std::memcmp(string.attr, one.attr, sizeof one.attr), 0);
        EXPECT_EQ(stringindex, oneindex);
    }
    const pc::VgaRegisters r = pc::Registers();
    EXPECT_EQ(r.attr[0x01], 0x3F);
    EXPECT_EQ(r.attr[0x11], 0x04);
}

TEST_F(Registers, DacKeepsSixBits) {
    SetDac(9, 0xFF, 0x40, 0x3F);
    auto r = pc::Registers();
    EXPECT_EQ(r.dac[9][0], 0x3F);
    EXPECT_EQ(r.dac[9][1], 0x00);
    EXPECT_EQ(r.dac[9][2], 0x3F);
}

TEST_F(Registers, DefaultDacFollowsTheEgaRule) {
    auto r = pc::Registers();
    struct Case {
        int entry;
        uint8_t rgb[3];
    };
    const Case cases[] = {{0, {0, 0, 0}},     {1, {0, 0, 42}},    {7, {42, 42, 42}},
                          {20, {42, 21, 0}},  {56, {21, 21, 21}}, {57, {21, 21, 63}},
                          {60, {63, 21, 21}}, {63, {63, 63, 63}}};
    for (const Case& c : cases)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(r.dac[c.entry][k], c.rgb[k]) << c.entry << "/" << k;
}

TEST_F(Registers, ModeSetRestoresEverything) {
    CrtcWrite(0x13, 0x50);
    SetStartAddress(8000);
    SetLineCompare(383);
    AttrWrite(0x10, 0x24);
    SetDac(0, 63, 0, 0);
    pc::VideoMemory()[0] = 'X';
    BiosSetCursorPos(5, 5);
    BiosSetCursorShape(4, 7);

    BiosSetVideoMode(3);
    auto r = pc::Registers();
    EXPECT_EQ(r.crtc[0x13], 0x28);
    EXPECT_EQ(r.crtc[0x0C] << 8 | r.crtc[0x0D], 0);
    EXPECT_EQ(r.crtc[0x18], 0xFF);
    EXPECT_EQ(r.attr[0x10], 0x0C);
    EXPECT_EQ(r.dac[0][0], 0);
    EXPECT_EQ(BiosGetCursorShape(), 0x0607);
    uint8_t row = 9, col = 9;
    BiosGetCursorPos(&row, &col);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(col, 0);
    EXPECT_EQ(r.crtc[0x0E] << 8 | r.crtc[0x0F], 0);
    const uint8_t* v = pc::VideoMemory();
    for (int i = 0; i < 0x8000; i += 2) {
        ASSERT_EQ(v[i], ' ') << i;
        ASSERT_EQ(v[i + 1], 0x07) << i;
    }
}

TEST_F(Registers, CursorCallsProgramTheCrtc) {
    BiosSetCursorPos(2, 10);
    auto r = pc::Registers();
    EXPECT_EQ(r.crtc[0x0E] << 8 | r.crtc[0x0F], 2 * 80 + 10);
    EXPECT_EQ(MK_FP(0x40, 0x50)[0], 10);
    EXPECT_EQ(MK_FP(0x40, 0x51)[0], 2);

    // The BIOS keeps the shape as given and shows the CGA's 8-line shapes in 16-line cells.
    struct Case {
        uint8_t start, end, crtcstart, crtcend;
    };
    const Case cases[] = {
        {6, 7, 13, 14}, {4, 7, 8, 15}, {0, 7, 0, 15}, {13, 14, 13, 14}, {2, 12, 2, 12}};
    for (const Case& c : cases) {
        BiosSetCursorShape(c.start, c.end);
        EXPECT_EQ(BiosGetCursorShape(), c.start << 8 | c.end);
        r = pc::Registers();
        EXPECT_EQ(r.crtc[0x0A] & 0x3F, c.crtcstart) << int(c.start) << "-" << int(c.end);
        EXPECT_EQ(r.crtc[0x0B] & 0x1F, c.crtcend) << int(c.start) << "-" << int(c.end);
    }
    BiosSetCursorShape(0x20, 0);
    EXPECT_EQ(pc::Registers().crtc[0x0A] & 0x20, 0x20);  // hidden
}

TEST_F(Registers, BorderColourIsATextColour) {
    BiosSetBorderColor(12);
    EXPECT_EQ(pc::Registers().attr[0x11], 0x3C);
    BiosSetBorderColor(0);
    EXPECT_EQ(pc::Registers().attr[0x11], 0x00);
    AttrWrite(0x11, 0x14);  // the title screen writes the DAC entry directly
    EXPECT_EQ(pc::Registers().attr[0x11], 0x14);
}

}  // namespace
