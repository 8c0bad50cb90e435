// Build step: draws the VGA glyphs from the font file once and writes them as the C++ source
// of the program's font table, so that the program itself needs neither FreeType nor the file.
//   render_vga_font FONT_FILE OUTPUT.cpp
#include <cstdio>
#include <string>

#include "pc/font_build/vga_font_raster.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: render_vga_font FONT_FILE OUTPUT.cpp\n");
        return 2;
    }
    pc::FontTable table;
    std::string why;
    if (!pc::RasteriseVgaFont(argv[1], &table, &why)) {
        std::fprintf(stderr,
                     "render_vga_font: cannot load the VGA font %s (%s); it comes with the "
                     "Debian package fonts-pc (apt-get install fonts-pc)\n",
                     argv[1], why.c_str());
        return 1;
    }
    // Written beside the output and renamed over it: a failed run leaves no half table.
    const std::string part = std::string(argv[2]) + ".part";
    std::FILE* out = std::fopen(part.c_str(), "w");
    if (!out) {
        std::perror(part.c_str());
        return 1;
    }
    std::fprintf(out,
                 "// Written by render_vga_font from %s; not to be edited.\n"
                 "#include \"pc/font.h\"\n\nnamespace pc {\n\nextern const FontTable "
                 "kRenderedVgaFont;\nconst FontTable kRenderedVgaFont = {{\n",
                 argv[1]);
    for (const pc::Glyph& glyph : table) {
        std::fprintf(out, "    {{");
        for (size_t y = 0; y < glyph.size(); ++y)
            std::fprintf(out, "%s0x%02X", y ? ", " : "", static_cast<unsigned>(glyph[y]));
        std::fprintf(out, "}},\n");
    }
    std::fprintf(out, "}};\n\n}  // namespace pc\n");
    if (std::fclose(out) != 0 || std::rename(part.c_str(), argv[2]) != 0) {
        std::perror(argv[2]);
        std::remove(part.c_str());
        return 1;
    }
    return 0;
}
