// The VGA's character generator: 256 glyphs of code page 437, 8 columns by 16 lines as in the
// ROM font (bit 7 is the leftmost column); the ninth column of a 9-dot cell is made by the
// attribute controller, not stored.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

using Glyph = std::array<uint8_t, 16>;
using FontTable = std::array<Glyph, 256>;

// Drawn from the IBM VGA font of fonts-pc when the program is built, so that it is ready
// without the font file or a font renderer at run time.
const FontTable& VgaFont();

}  // namespace pc
