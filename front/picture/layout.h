// Where the frame's picture goes on a terminal that shows pictures, and which of the frame's
// pixels each of the terminal's pixels shows: the largest whole scale of the 720 × 400 picture
// that fits, each VGA pixel an exact block of one colour, centred, the border colour around
// it; a terminal smaller than the picture gets it scaled down, each way on its own, leaving out
// first the columns and scan lines of the cells that are blank in nearly every character (the
// ninth dot column; the last, first and second scan line), then the rest evenly.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/machine.h"

namespace front {

struct PictureLayout {
    int cols = 0, rows = 0;             // the terminal's cells
    int cellwidth = 0, cellheight = 0;  // one cell, in pixels
    int width = 0, height = 0;          // the picture on the terminal, in pixels
    int left = 0, top = 0;              // its top-left corner, in the terminal's pixels
    int scale = 0;                      // whole factor; 0 when scaled down
    bool operator==(const PictureLayout&) const = default;
};

// The layout on a text area of pixelwidth × pixelheight pixels in cols × rows cells, centred
// across the width; mostwidth and mostheight (when not 0) limit the picture's size (a
// terminal's largest sixel picture), and mostheight the height it is centred in (a sixel
// picture drawn from the screen's top).
PictureLayout LayOutPicture(int pixelwidth, int pixelheight, int cols, int rows, int mostwidth = 0,
                            int mostheight = 0);

// A rectangle of the terminal's pixels to fill, as the frame's pixels it shows: for each column
// and row the frame's column or row, or -1 for the border. Columns that show the same pixel
// side by side are runs, so that a scaled row is walked once per frame pixel.
struct PictureCanvas {
    int width = 0, height = 0;
    struct Run {
        int16_t source;  // the frame's column, -1: border
        uint16_t count;  // how many of the terminal's columns show it
    };
    std::vector<Run> columns;
    std::vector<int16_t> rowsource;  // per row: the frame's row, -1: border
};

// The canvas for the rectangle from (x, y), width × height, of the terminal's text area.
PictureCanvas CanvasFor(const PictureLayout& layout, int x, int y, int width, int height);

// The canvas's pixels, RGB row by row, filled from the frame.
void PaintCanvas(const PictureCanvas& canvas, const pc::Frame& frame, std::vector<uint8_t>* rgb);

}  // namespace front
