// The canvas's pixels as a PNG for a terminal to show: the frame's own colours as its palette
// (a frame with more than 256, as the copper bar's greys may give, in true colour), each row
// written as its runs of one colour and each row that repeats the one above as a copy of it,
// straight into the compressed data, so that a picture at scale 2 costs what one at scale 1
// does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "front/picture/deflate_runs.h"
#include "front/picture/layout.h"
#include "pc/machine.h"

namespace front {

struct PicturePng {
    // Work space kept between frames: the compressed rows, the palette and its index (open
    // addressing: 0 free, else the colour's rgb + 1).
    DeflateRuns deflate;
    std::vector<pc::Rgb> palette;
    uint32_t colourkeys[1024];
    uint8_t colourindex[1024];
    int recentindex[2];  // the last two runs' palette indices (-1: none yet) and colours
    uint32_t recentcolour[2];
};

// The CRC-32 that ends each chunk (as zlib's crc32 from 0).
uint32_t PngCrc32(const uint8_t* data, size_t size);

// Appends the PNG of the canvas filled from the frame.
void AppendPicturePng(PicturePng* png, const PictureCanvas& canvas, const pc::Frame& frame,
                      std::vector<uint8_t>* out);

}  // namespace front
