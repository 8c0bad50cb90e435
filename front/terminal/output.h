// What the terminal shows, and the escape sequences that bring it up to date with a frame: the
// 80 × 25 cells centred (in a terminal of 24 rows, all but the frame's spare row), in 24-bit or 256
// colours, the area around them in the border colour, the hardware cursor with its shape. Only
// what changed is sent.
#pragma once

#include <cstdint>
#include <string>

#include "pc/machine.h"

namespace front {

enum class ColourMode { Direct, Palette256 };

// Direct colour where COLORTERM says the terminal has it (truecolor, 24bit), else 256; 256 in
// a terminal that shows no direct colour whatever COLORTERM says.
ColourMode ColourModeFor(const char* colorterm, bool nodirect);

// The xterm 256-colour palette entry nearest to a colour (its 6 × 6 × 6 cube or gray ramp).
uint8_t Palette256(pc::Rgb colour);

// One cell as the terminal shows it.
struct ShownCell {
    uint8_t ch = 0;
    pc::Rgb fg{}, bg{};
    bool operator==(const ShownCell&) const = default;
};

enum class CursorShape : uint8_t { Hidden, Underline, Block };

struct TerminalScreen {
    int cols = pc::kTextColumns, rows = pc::kTextRows;  // the terminal's size
    ColourMode colours = ColourMode::Direct;
    bool valid = false;  // false: nothing known about the terminal's contents; redraw all
    ShownCell cells[pc::kTextRows][pc::kTextColumns]{};
    pc::Rgb border{};
    // The cursor as shown (row, col within the grid; shape Hidden when off).
    int cursorrow = 0, cursorcol = 0;
    CursorShape cursor = CursorShape::Hidden;
    bool shapeknown = false;
    CursorShape lastshape = CursorShape::Hidden;  // the DECSCUSR shape last sent
    // Where the terminal's output position and colours stand (unknown after a redraw start).
    int outrow = -1, outcol = -1;
    bool sgrknown = false;
    pc::Rgb sgrfg{}, sgrbg{};
    bool toosmallshown = false;
    int leftout = -1;  // the frame's row a terminal of 24 rows leaves out, or -1
};

// The cell a frame shows, reduced to what a terminal can show (a blank shows only its
// background; a character in its background colour is a blank).
ShownCell ShownCellOf(const pc::Cell& cell);

// Appends to out the sequences that make the terminal show frame; updates screen. Appends
// nothing when nothing visible changed. A terminal of 24 rows shows the frame without its spare
// row (the bottom text row over the status line); one smaller than 80 × 24 gets a note instead.
void RenderFrame(TerminalScreen* screen, const pc::Frame& frame, std::string* out);

// The shape a terminal cursor takes for a VGA cursor from scan line start to end: an underline
// for the usual low lines, a block for a tall one.
CursorShape CursorShapeOf(uint8_t start, uint8_t end);

// Sequences that take the terminal over (alternate screen, cursor hidden, no autowrap, mouse
// reports where wanted) and that give it back exactly (the restore string is fixed, for signal
// handlers).
const char* TakeOverSequence(bool mouse);
const char* RestoreSequence();

}  // namespace front
