// The VGA glyphs drawn from the IBM VGA font file with FreeType: what the build bakes into the
// program's font table, and what a test draws again to check the baked table against.
#pragma once

#include <string>

#include "pc/font.h"

namespace pc {

// Fills *table from the font file at path; on failure returns false with the reason in *why.
bool RasteriseVgaFont(const char* path, FontTable* table, std::string* why);

}  // namespace pc
