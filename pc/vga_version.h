// A counter of changes to what the VGA shows (register and colour writes that change a value).
// The scan-out redraws a line only when it or the line's video memory moved on.
#pragma once

#include <cstdint>

namespace pc {

extern uint64_t vgaversion;
// Also starts the attached display the first time the program changes the picture (unless
// the display waits for a frame that shows more than the boot screen).
void BumpVgaVersion();

}  // namespace pc
