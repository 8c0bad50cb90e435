// Reads a PNG into 8-bit RGB pixels, for holding the scan-out against reference frames.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/machine.h"

namespace pctest {

struct Image {
    int width = 0, height = 0;
    std::vector<pc::Rgb> pixels;  // row by row
    pc::Rgb At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Returns false (with a reason in error) when the file cannot be read as a PNG.
bool ReadPng(const std::string& path, Image& image, std::string& error);

}  // namespace pctest
