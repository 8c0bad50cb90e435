// A PNG in memory read back by libpng: its size, whether it holds a palette, its pixels as RGB.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstring>
#include <vector>

struct PngPixels {
    bool ok = false;
    int width = 0, height = 0;
    bool palette = false;
    std::vector<uint8_t> rgb;
};

inline PngPixels ReadPngPixels(const void* data, size_t size) {
    PngPixels d;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) return d;
    d.palette = image.format & PNG_FORMAT_FLAG_COLORMAP;
    image.format = PNG_FORMAT_RGB;
    d.width = static_cast<int>(image.width);
    d.height = static_cast<int>(image.height);
    d.rgb.resize(PNG_IMAGE_SIZE(image));
    d.ok = png_image_finish_read(&image, nullptr, d.rgb.data(), 0, nullptr);
    png_image_free(&image);
    return d;
}
