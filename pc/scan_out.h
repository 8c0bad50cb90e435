// The scan-out: what the monitor shows, drawn line by line as the beam passes, each line from
// the VGA's state and video memory as they stand at that moment.
#pragma once

#include <cstdint>

#include "pc/machine.h"

namespace pc {

void ResetScanOut();
void DrawScanLine(int line);
// The frame whose lines the beam has passed, finished at the start of its vertical retrace; it is
// LastFrame from then on.
void FinishFrame(uint64_t number);
// Whether the characters and attributes the frame under way shows, as far as its lines are
// drawn (the top line of each row, as in a finished frame's cells), are those of the 80 × 25
// cells of text (character, attribute, row by row).
bool DrawnCellsAre(const uint8_t* text);
// Whether the frame finished last differs from the one before it.
bool LastFrameChanged();
// True when the next finished frame would differ from the last one.
bool FrameWouldChange();

}  // namespace pc
