// The sequence of frames: what happens when a vertical retrace begins.
#pragma once

#include <cstdint>

namespace pc {

void ResetFrames();
// A vertical retrace begins: the frame is counted; when shown, it is finished and handed to the
// display and the frame callbacks; then the actions scheduled for it run.
void RetraceBegins(bool shown);
// The program has ended: when what it left differs from the last frame, one more frame shows it
// (as the monitor of a PC goes on showing it), handed to the display. Nothing scheduled runs.
void ShowWhatIsLeft();

}  // namespace pc
