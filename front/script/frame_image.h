// A frame as a monitor shows it: the 720 × 400 picture inside a border of the overscan colour.
#pragma once

#include "front/script/png_writer.h"
#include "pc/machine.h"

namespace front {

// The border on each side of the picture, in pixels. A VGA monitor shows a few pixels of
// overscan around the picture; eight on every side is enough to see the border colour flash.
constexpr int kBorderPixels = 8;
constexpr int kImageWidth = pc::kFrameWidth + 2 * kBorderPixels;    // 736
constexpr int kImageHeight = pc::kFrameHeight + 2 * kBorderPixels;  // 416

// The frame with its border, kImageWidth × kImageHeight.
RgbImage FrameImage(const pc::Frame& frame);
// The same into an existing image (no allocation once it has the size).
void ComposeFrameImage(const pc::Frame& frame, RgbImage* image);

}  // namespace front
