#include "pc/font_build/vga_font_raster.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "pc/cp437.h"

namespace pc {

namespace {

constexpr int kCellHeight = 16;

// The font file's bytes, read through a descriptor of our own that is close-on-exec.
bool FontFile(const char* path, std::vector<FT_Byte>* bytes, std::string* why) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *why = "no such font file";
        return false;
    }
    FT_Byte buf[65536];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            close(fd);
            *why = "it cannot be read";
            return false;
        }
        if (n == 0) break;
        bytes->insert(bytes->end(), buf, buf + n);
    }
    close(fd);
    return true;
}

bool Draw(FT_Face face, FontTable* table, std::string* why) {
    if (FT_Set_Pixel_Sizes(face, 0, kCellHeight)) {
        *why = "it has no 16-pixel size";
        return false;
    }
    // At 16 pixels the font's ascender is 12 lines: the baseline sits where the ROM font has
    // it, so a glyph's top row lands at line 12 - bitmap_top of its cell.
    const int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
    *table = FontTable{};
    for (int code = 1; code < 256; ++code) {
        const FT_UInt index = FT_Get_Char_Index(face, kCp437[code]);
        if (index == 0) continue;
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME))
            continue;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        const int top = ascender - slot->bitmap_top;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            const int y = top + static_cast<int>(row);
            if (y < 0 || y >= kCellHeight) continue;
            for (unsigned col = 0; col < bitmap.width; ++col) {
                const int x = slot->bitmap_left + static_cast<int>(col);
                if (x < 0 || x >= 8) continue;  // the ninth column is the hardware's
                if (bitmap.buffer[row * static_cast<unsigned>(bitmap.pitch) + col / 8] &
                    (0x80 >> (col % 8)))
                    (*table)[code][y] |= static_cast<uint8_t>(0x80 >> x);
            }
        }
    }
    return true;
}

}  // namespace

bool RasteriseVgaFont(const char* path, FontTable* table, std::string* why) {
    std::vector<FT_Byte> file;
    if (!FontFile(path, &file, why)) return false;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library)) {
        *why = "FreeType failed to start";
        return false;
    }
    FT_Face face = nullptr;
    bool drawn = false;
    if (FT_New_Memory_Face(library, file.data(), static_cast<FT_Long>(file.size()), 0, &face)) {
        *why = "not a font FreeType can read";
    } else {
        drawn = Draw(face, table, why);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return drawn;
}

}  // namespace pc
