// libpng, loaded by its soname when a picture file is first written or read rather than with
// the program: a run that takes no shots never loads it.
#pragma once

#include <png.h>

#include <string>

namespace front {

// The calls the picture files make, with libpng's own signatures.
struct PngCalls {
    decltype(&png_image_write_to_stdio) write_to_stdio;
    decltype(&png_image_begin_read_from_file) begin_read_from_file;
    decltype(&png_image_finish_read) finish_read;
    decltype(&png_image_free) free;
};

// The calls, the library loaded on the first use; nullptr with the loader's reason in why when
// it cannot be had.
const PngCalls* Png(std::string* why);

}  // namespace front
