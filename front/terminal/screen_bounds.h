// What a screen can be: sizes that a terminal or its pty tells beyond these are taken as no
// answer at all, so that a hostile or broken answer never lays out a picture or a cell grid
// the size of the numbers it holds.
#pragma once

#include <cstdint>
#include <utility>

namespace front {

constexpr int64_t MOST_SCREEN_PIXELS = 16384;  // a side of the text area, in pixels
constexpr int64_t MOST_SCREEN_CELLS = 1000;    // a side of the text area, in cells

// Both sides from 1 to most.
inline bool FitsAScreen(int64_t width, int64_t height, int64_t most) {
    return width >= 1 && height >= 1 && width <= most && height <= most;
}

// The cells a pty's size tells (told false when it could not be had): beyond a screen, or not
// told, the VGA's own 80 x 25, taking the terminal at its word that it fits.
std::pair<int, int> CellsTold(bool told, unsigned cols, unsigned rows);
// The text area in pixels a pty's size tells: 0, 0 when not told or beyond a screen.
std::pair<int, int> PixelsTold(bool told, unsigned width, unsigned height);

}  // namespace front
