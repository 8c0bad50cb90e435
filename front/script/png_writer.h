// Writing pictures as PNG files (libpng): the headless frames, the window's shots, the tests'
// and the README's screenshots.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace front {

struct RgbImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // width × height × 3 bytes, row by row
};

// Writes the image to path (through a temporary file beside it, made new under a name of its
// own and renamed when complete, so a reader never sees half a picture and no other file is
// overwritten). Returns false with a message in *error on failure.
bool WritePng(const std::string& path, const RgbImage& image, std::string* error);

// Reads an 8-bit RGB or RGBA PNG (alpha dropped); for tests and tools. False on failure.
bool ReadPng(const std::string& path, RgbImage* image, std::string* error);

}  // namespace front
