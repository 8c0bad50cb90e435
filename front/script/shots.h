// Screenshots on request (VEXO_SHOTS): frames of the run written as PNG files.
//
// The setting is a comma-separated list of FRAME:PATH, where FRAME is a frame number (frames
// since boot, 70 a second) or "exit", the last frame when the program ends:
//   VEXO_SHOTS=140:/tmp/a.png,300:/tmp/b.png,exit:/tmp/end.png
// A picture is the frame with its border (see frame_image.h); a window writes what it shows, at
// its size.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "front/script/png_writer.h"

namespace front {

struct Shot {
    std::optional<uint64_t> frame;  // none: at the end of the run
    std::string path;
    bool operator==(const Shot&) const = default;
};

std::optional<std::vector<Shot>> ParseShots(std::string_view text, std::string* error);

// Where the pictures come from: by default the machine's last frame with its border; a window
// sets its own (what it shows). Pass nullptr to go back to the default.
void SetShotSource(std::function<RgbImage()> source);

// Schedules the numbered shots with the machine (after Boot) and keeps the exit shots for
// WriteExitShots, which also runs at exit.
void ArmShots(const std::vector<Shot>& shots);
// Some shot is still to be written: the frames must carry their pixels.
bool ShotsArmed();
// Writes the exit shots once (later calls write none) and waits until every shot taken so far
// is on disk: the pictures are written by a thread of their own. Displays call it first in
// stop(); it also runs at exit.
void WriteExitShots();

}  // namespace front
