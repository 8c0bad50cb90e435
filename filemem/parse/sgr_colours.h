// The colours that tools send to a pager in their text: the SGR sequences ESC [ ... m, read into
// the VGA attribute of the cells that follow. git, grep, ls and the compilers use them.
//
// What they set: reset (0 or nothing), bold (1, shown as the bright half of the colour; 22
// ends it), underline (4, 24: the underline colour where the text has none of its own, since
// the VGA's colour text mode draws no underline), reverse (7, 27), the 8 colours of text
// (30-37, 39 the default) and background (40-47, 49), their bright halves (90-97, 100-107),
// and the 256 colours and 24-bit colours (38;5;n, 38;2;r;g;b, the same with colons, 48 for the
// background) as the nearest of the 16. Other parameters change nothing. Brown never shows:
// the viewer pulses that colour, so yellow text is bright yellow.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint8_t SGR_DEFAULT_COLOUR = 0xFF;  // the viewer's own: cyan text on black
constexpr uint8_t UNDERLINE_COLOUR = 0x0E;    // yellow: underlined text of the default colour

struct SgrState {
    uint8_t fg, bg;  // VGA colours 0 to 15, or SGR_DEFAULT_COLOUR
    bool bold, underline, reverse;
};

constexpr SgrState SGR_RESET{SGR_DEFAULT_COLOUR, SGR_DEFAULT_COLOUR, false, false, false};

// The VGA attribute of text in state s.
uint8_t SgrAttr(const SgrState& s);

// The escape sequence that begins at in[0] (ESC), of the bytes in[0, n): when it is a complete
// SGR sequence, the bytes it takes, with s changed as it says; 0 when it is none, or is cut
// short by the end of the bytes: then its ESC is a control character like any other.
uint32_t ReadSgr(const uint8_t* in, size_t n, SgrState* s);

// The VGA colour (0 to 15, never brown) nearest to a 24-bit colour, and to one of the 256
// colours of the xterm palette.
uint8_t NearestColour(uint32_t r, uint32_t g, uint32_t b);
uint8_t PaletteColour(uint32_t index);
