// The colour escapes a pager is sent, read into VGA attributes: each case a sequence from the
// default colours, the attribute of the text after it, and the bytes it takes.
#include "filemem/parse/sgr_colours.h"

#include <gtest/gtest.h>

#include <string>

#include "filemem/line_ref.h"

namespace {

// The expected attribute holds the background in its high four bits and the text colour in its low
// four, so 0x13 is default cyan on blue.
struct SgrCase {
    const char* name;
    std::string before;  // sequences read first, each taking all its bytes
    std::string bytes;
    bool sgr;      // an SGR sequence, which takes all its bytes; else none, and nothing changes
    uint8_t attr;  // of the text after both
};

// Passes the whole string, so a return equal to its size means that no byte was left over.
uint32_t Read(const std::string& s, SgrState* st) {
    return ReadSgr(reinterpret_cast<const uint8_t*>(s.data()), s.size(), st);
}

class Sgr : public testing::TestWithParam<SgrCase> {};

TEST_P(Sgr, SetsTheAttributeOfTheTextAfterIt) {
    const SgrCase& c = GetParam();
    SgrState s = SGR_RESET;
    if (!c.before.empty()) {
        // A setup sequence that was not fully read would make the later checks meaningless, so the
        // test stops here.
        ASSERT_EQ(Read(c.before, &s), c.before.size());
    }
    const SgrState was = s;
    // A refused sequence must report 0 bytes, not the part of it that could be read.
    EXPECT_EQ(Read(c.bytes, &s), c.sgr ? c.bytes.size() : 0);
    EXPECT_EQ(SgrAttr(s), c.attr);
    if (!c.sgr) {
        // The states are compared by the attribute they give, not field by field.
        EXPECT_EQ(SgrAttr(was), SgrAttr(s)) << "a refused sequence changed state";
    }
}

// The two bytes that open a control sequence; the cases add parameters and a final byte.
const std::string E = "\x1B[";

// Many cases check what follows a parameter as well. In 38;5;196;1;44 the palette gives red 4,
// bold lifts it to 12 and 44 sets background 1, hence 0x1C. In ReverseOfColours red 4 on green 2
// changes places to 0x42. The refused ones end in another letter, hold a byte that is no digit or
// separator, or break off before the m.
INSTANTIATE_TEST_SUITE_P(
    Sequences, Sgr,
    testing::Values(
        SgrCase{"Reset", "", E + "0m", true, TEXT_ATTR},
        SgrCase{"EmptyIsReset", E + "31;44m", E + "m", true, TEXT_ATTR},
        SgrCase{"ResetAfterColours", E + "1;31;44m", E + "0m", true, TEXT_ATTR},
        SgrCase{"BoldIsBrightDefault", "", E + "1m", true, 0x0B},
        SgrCase{"BoldEnds", E + "1m", E + "22m", true, TEXT_ATTR},
        SgrCase{"Red", "", E + "31m", true, 0x04}, SgrCase{"BoldRed", "", E + "1;31m", true, 0x0C},
        SgrCase{"GreenThenDefault", E + "32m", E + "39m", true, TEXT_ATTR},
        SgrCase{"YellowIsNeverThePulsingBrown", "", E + "33m", true, 0x0E},
        SgrCase{"BlueBackground", "", E + "44m", true, 0x13},
        SgrCase{"BackgroundDefault", E + "41m", E + "49m", true, TEXT_ATTR},
        SgrCase{"BrightText", "", E + "94m", true, 0x09},
        SgrCase{"BrightBackground", "", E + "107m", true, 0xF3},
        SgrCase{"Reverse", "", E + "7m", true, 0x30},
        SgrCase{"ReverseOfColours", E + "31;42m", E + "7m", true, 0x42},
        SgrCase{"ReverseEnds", E + "7m", E + "27m", true, TEXT_ATTR},
        SgrCase{"UnderlineColour", "", E + "4m", true, UNDERLINE_COLOUR},
        SgrCase{"UnderlineKeepsAColourGiven", "", E + "4;32m", true, 0x02},
        SgrCase{"UnderlineStyleZeroIsOff", E + "4m", E + "4:0m", true, TEXT_ATTR},
        SgrCase{"Palette196IsNearestRed", "", E + "38;5;196m", true, 0x04},
        SgrCase{"PaletteLowColours", "", E + "38;5;2m", true, 0x02},
        SgrCase{"PaletteGrey", "", E + "48;5;244m", true, 0x73},
        SgrCase{"PaletteWithColons", "", E + "38:5:21m", true, 0x01},
        SgrCase{"TrueColour", "", E + "38;2;0;170;0m", true, 0x02},
        SgrCase{"TrueColourWithColons", "", E + "38:2::255:85:255m", true, 0x0D},
        SgrCase{"TrueColourColonsNoSpace", "", E + "48:2:170:0:0m", true, 0x43},
        SgrCase{"TrueColourOrangeIsNearestLightRed", "", E + "38;2;255;165;0m", true, 0x0C},
        SgrCase{"ExtendedThenMore", "", E + "38;5;196;1;44m", true, 0x1C},
        SgrCase{"PaletteOutOfRangeIgnored", "", E + "38;5;300;1m", true, 0x0B},
        SgrCase{"HugeParameterSaturates", "", E + "99999999999999999999;1m", true, 0x0B},
        SgrCase{"UnknownParametersIgnored", "", E + "3;5;9;53m", true, TEXT_ATTR},
        SgrCase{"CursorMoveIsNoSgr", "", E + "2J", false, TEXT_ATTR},
        SgrCase{"PrivateIsNoSgr", "", E + "?25m", false, TEXT_ATTR},
        SgrCase{"IntermediateIsNoSgr", "", E + "1 m", false, TEXT_ATTR},
        SgrCase{"CutShort", "", E + "1;3", false, TEXT_ATTR},
        SgrCase{"EscAlone", "", "\x1B", false, TEXT_ATTR},
        SgrCase{"OscTitle", "", "\x1B]0;title\x07", false, TEXT_ATTR},
        SgrCase{"LineFeedInside", "", E + "1\nm", false, TEXT_ATTR}));

// The 500 resets leave the default colours, so 0x0C can come from nothing but the last two
// parameters: 31 gives 4 and bold adds 8. A reader that stopped at a fixed count would miss them.
TEST(Sgr, HundredsOfParametersAreReadToTheEnd) {
    std::string seq = E;
    for (int k = 0; k < 500; ++k) seq += "0;";
    seq += "1;31m";
    SgrState s = SGR_RESET;
    EXPECT_EQ(Read(seq, &s), seq.size());
    EXPECT_EQ(SgrAttr(s), 0x0C);
}

// The nearest colours: each of the 16 from its own value, brown excepted, which the viewer
// pulses and which yellow stands for.
TEST(Sgr, NearestColoursAreTheVgasOwn) {
    const uint32_t rgb[16][3] = {{0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
                                 {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
                                 {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
                                 {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};
    // The exact value of a colour is at distance 0 from it, so each must find itself. For brown
    // the test asks just that it is not returned.
    for (uint8_t c = 0; c < 16; ++c) {
        const uint8_t got = NearestColour(rgb[c][0], rgb[c][1], rgb[c][2]);
        if (c == 6)
            EXPECT_NE(got, 6);
        else
            EXPECT_EQ(got, c) << int{c};
    }
    // Covers the whole palette: the 16 named colours, the colour cube and the greys.
    for (uint32_t k = 0; k < 256; ++k) EXPECT_NE(PaletteColour(k), 6) << k;
    EXPECT_EQ(PaletteColour(3), 0x0E);
    // 9 is bright red in ANSI order, which is 12 in VGA order.
    EXPECT_EQ(PaletteColour(9), 0x0C);
    EXPECT_EQ(PaletteColour(16), 0x00);
    // 231 is the last corner of the cube, full red, green and blue, hence white.
    EXPECT_EQ(PaletteColour(231), 0x0F);
}

}  // namespace
