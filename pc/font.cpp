#include "pc/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "pc/cp437.h"

// The build names the font file (the CMake cache variable VEXO_FONT_PATH).
#ifndef VEXO_FONT_PATH
#error "VEXO_FONT_PATH: the path of the VGA font file"
#endif

namespace pc {

namespace {

constexpr int kCellHeight = 16;

[[noreturn]] void FontMissing(const char* why) {
    std::fprintf(stderr,
                 "vexo: cannot load the VGA font %s (%s); it comes with the Debian package "
                 "fonts-pc (apt-get install fonts-pc)\n",
                 VEXO_FONT_PATH, why);
    std::exit(1);
}

// The font file's bytes, read through a descriptor of our own: FreeType would open it
// without close-on-exec, and a program the viewer starts meanwhile would inherit it.
std::vector<FT_Byte> FontFile() {
    std::vector<FT_Byte> bytes;
    const int fd = open(VEXO_FONT_PATH, O_RDONLY | O_CLOEXEC);
    if (fd < 0) FontMissing("no such font file");
    FT_Byte buf[65536];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            close(fd);
            FontMissing("it cannot be read");
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), buf, buf + n);
    }
    close(fd);
    return bytes;
}

FontTable Rasterise() {
    const std::vector<FT_Byte> file = FontFile();
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library)) FontMissing("FreeType failed to start");
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library, file.data(), static_cast<FT_Long>(file.size()), 0, &face))
        FontMissing("not a font FreeType can read");
    if (FT_Set_Pixel_Sizes(face, 0, kCellHeight)) FontMissing("it has no 16-pixel size");
    // At 16 pixels the font's ascender is 12 lines: the baseline sits where the ROM font has
    // it, so a glyph's top row lands at line 12 - bitmap_top of its cell.
    int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
    FontTable table{};
    for (int code = 1; code < 256; ++code) {
        FT_UInt index = FT_Get_Char_Index(face, kCp437[code]);
        if (index == 0) continue;
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME))
            continue;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        int top = ascender - slot->bitmap_top;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            int y = top + static_cast<int>(row);
            if (y < 0 || y >= kCellHeight) continue;
            for (unsigned col = 0; col < bitmap.width; ++col) {
                int x = slot->bitmap_left + static_cast<int>(col);
                if (x < 0 || x >= 8) continue;  // the ninth column is the hardware's
                if (bitmap.buffer[row * static_cast<unsigned>(bitmap.pitch) + col / 8] &
                    (0x80 >> (col % 8)))
                    table[code][y] |= static_cast<uint8_t>(0x80 >> x);
            }
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return table;
}

}  // namespace

const FontTable& VgaFont() {
    static const FontTable table = Rasterise();
    return table;
}

}  // namespace pc
