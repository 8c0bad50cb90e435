/*
 * Turns a frame into an RGB image with a margin of the border colour around the picture, three
 * bytes a pixel, row by row from the top.
 */
#include "front/script/frame_image.h"

namespace front {

void ComposeFrameImage(const pc::Frame& frame, RgbImage* image) {
    image->width = kImageWidth;
    image->height = kImageHeight;
    image->rgb.resize(static_cast<size_t>(kImageWidth) * kImageHeight * 3);
    uint8_t* out = image->rgb.data();
    const pc::Rgb border = frame.border;
    auto fill = [&](uint8_t* at, int pixels) {
        for (int i = 0; i < pixels; ++i, at += 3) {
            at[0] = border.r;
            at[1] = border.g;
            at[2] = border.b;
        }
    };
    const size_t rowbytes = static_cast<size_t>(kImageWidth) * 3;
    // A frame whose pixel count is not exactly a full picture comes out as border alone, so src
    // never points past its pixels.
    const bool havepicture =
        frame.pixels.size() == static_cast<size_t>(pc::kFrameWidth) * pc::kFrameHeight;
    for (int y = 0; y < kImageHeight; ++y) {
        uint8_t* row = out + y * rowbytes;
        // Image row kBorderPixels shows frame row 0; the rows above it give a negative py.
        const int py = y - kBorderPixels;
        if (py < 0 || py >= pc::kFrameHeight || !havepicture) {
            fill(row, kImageWidth);
            continue;
        }
        fill(row, kBorderPixels);
        const pc::Rgb* src = frame.pixels.data() + static_cast<size_t>(py) * pc::kFrameWidth;
        uint8_t* dst = row + kBorderPixels * 3;
        for (int x = 0; x < pc::kFrameWidth; ++x, dst += 3) {
            dst[0] = src[x].r;
            dst[1] = src[x].g;
            dst[2] = src[x].b;
        }
        // Margin, picture and margin must add up to kImageWidth, or a row's end would stay
        // unfilled or spill into the next.
        fill(row + (kBorderPixels + pc::kFrameWidth) * 3, kBorderPixels);
    }
}

RgbImage FrameImage(const pc::Frame& frame) {
    RgbImage image;
    ComposeFrameImage(frame, &image);
    return image;
}

}  // namespace front
