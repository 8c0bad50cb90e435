#include "pc/font.h"

namespace pc {

// Drawn from the font file by the build (pc/font_build/render_vga_font.cpp).
extern const FontTable kRenderedVgaFont;

const FontTable& VgaFont() {
    return kRenderedVgaFont;
}

}  // namespace pc
