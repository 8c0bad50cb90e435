// The display in an SDL window.
#pragma once

#include <string>

#include "pc/display.h"

namespace front {

struct WindowSettings {
    bool aspect43 = false;  // VEXO_ASPECT=4:3: the window in a VGA's shape
    int scale = 0;          // VEXO_SCALE: whole factor; 0: largest that fits
};

// The exact pixels, the speaker and the PC's own key codes.
pc::Display WindowDisplay(const WindowSettings& settings);
// True when an SDL window can be opened: a desktop is named ($DISPLAY or $WAYLAND_DISPLAY) and
// SDL's video starts on it, on a driver that shows something (not SDL's offscreen one, unless
// SDL_VIDEODRIVER asks for it). Otherwise why says what is missing.
bool WindowCanOpen(std::string* why = nullptr);

}  // namespace front
