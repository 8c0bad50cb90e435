// The sequence of frames: what happens when a vertical retrace begins.
#pragma once

#include <cstdint>

namespace pc {

void ResetFrames();
// A vertical retrace begins: the frame is counted; when shown, it is finished and handed to the
// display and the frame callbacks; then the actions scheduled for it run.
void RetraceBegins(bool shown);

}  // namespace pc
