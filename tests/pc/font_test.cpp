// The character generator: glyphs rasterised from the IBM VGA font as the ROM has them.
#include "pc/font.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/cp437.h"
#include "pc/font_build/vga_font_raster.h"

namespace {

TEST(Font, GlyphsSitInTheirCellsAsInTheRom) {
    const pc::FontTable& font = pc::VgaFont();
    const pc::Glyph a = {0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE,
                         0xC6, 0xC6, 0xC6, 0xC6, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(font['A'], a);
    const pc::Glyph g = {0x00, 0x00, 0x00, 0x00, 0x00, 0x76, 0xCC, 0xCC,
                         0xCC, 0xCC, 0xCC, 0x7C, 0x0C, 0xCC, 0x78, 0x00};
    EXPECT_EQ(font['g'], g);  // the descender reaches line 14
    for (int y = 0; y < 16; ++y) {
        EXPECT_EQ(font[0xDB][y], 0xFF) << y;  // full block fills the cell
        EXPECT_EQ(font[0xC4][y], y == 7 ? 0xFF : 0x00) << y;
        EXPECT_EQ(font[0xB3][y], 0x18) << y;  // vertical line through the middle
        EXPECT_EQ(font[' '][y], 0x00) << y;
        EXPECT_EQ(font[0x00][y], 0x00) << y;
    }
    // The control range shows symbols: the smiley is not blank.
    int bits = 0;
    for (uint8_t row : font[0x01]) bits += __builtin_popcount(row);
    EXPECT_GT(bits, 10);
}

// The table the build baked is the font file as FreeType draws it now, glyph for glyph: a
// stale table, one written in another order or cut short would differ.
TEST(Font, BakedTableIsTheFontFileAsFreeTypeDrawsIt) {
    pc::FontTable drawn;
    std::string why;
    ASSERT_TRUE(pc::RasteriseVgaFont(VEXO_FONT_FILE, &drawn, &why)) << why;
    const pc::FontTable& baked = pc::VgaFont();
    for (int code = 0; code < 256; ++code) EXPECT_EQ(baked[code], drawn[code]) << code;
}

TEST(Font, RasteriserSaysWhyAFileIsNoFont) {
    pc::FontTable drawn;
    std::string why;
    EXPECT_FALSE(pc::RasteriseVgaFont(VEXO_SOURCE_DIR "/no-such-font.ttf", &drawn, &why));
    EXPECT_EQ(why, "no such font file");
    EXPECT_FALSE(pc::RasteriseVgaFont(VEXO_SOURCE_DIR "/README.md", &drawn, &why));
    EXPECT_EQ(why, "not a font FreeType can read");
}

TEST(Cp437, MapsThePcsGlyphsToUnicode) {
    const std::pair<int, char32_t> cases[] = {
        {0x00, U' '},      {0x01, U'\u263A'}, {0x0F, U'\u263C'}, {0x1A, U'\u2192'},
        {0x1F, U'\u25BC'}, {'A', U'A'},       {0x7F, U'\u2302'}, {0x80, U'\u00C7'},
        {0xB0, U'\u2591'}, {0xC4, U'\u2500'}, {0xDB, U'\u2588'}, {0xE1, U'\u00DF'},
        {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'}};
    for (const auto& [code, unicode] : cases) EXPECT_EQ(pc::kCp437[code], unicode) << code;
}

}  // namespace
