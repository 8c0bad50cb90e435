// Sixel: the picture as one sixel image in the frame's own colours, one colour register each,
// run-length encoded, no dithering. A frame with more colours than the terminal has registers
// (the copper bar's greys) keeps the colours most of its pixels show and maps the rest to the
// nearest of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "front/picture/layout.h"
#include "pc/machine.h"

namespace front {

struct SixelEncoder {
    int registers = 256;  // colour registers to use, at most 256
    // Work space kept between frames: the frame's pixels as colours of its census, the census
    // (colour, pixels), each census colour's register, the bands' bit patterns.
    std::vector<uint16_t> shades;
    std::vector<uint32_t> table;  // open addressing: 0 free, else rgb + 1
    std::vector<uint16_t> tableslot;
    std::vector<pc::Rgb> colours;
    std::vector<uint32_t> counts;
    std::vector<uint8_t> reg;
    std::vector<uint8_t> regs;       // the frame's pixels as registers
    std::vector<uint8_t> borderrow;  // a row of the border's register
    std::vector<uint8_t> band;       // six rows of registers, one per column run
    std::vector<uint8_t> bits;       // one register's bit patterns across the band
};

// Appends the sixel image of the canvas (placed where the terminal puts a sixel image). With
// fromrow, only the bands from the one that holds that row on: the ones above are passed over
// and keep what the terminal shows there (an update of the rows that changed).
void SixelPicture(SixelEncoder* encoder, const PictureCanvas& canvas, const pc::Frame& frame,
                  std::string* out, int fromrow = 0);

// The percentage (0 to 100) a sixel colour definition gives for an 8-bit colour component.
int SixelPercent(uint8_t component);

}  // namespace front
