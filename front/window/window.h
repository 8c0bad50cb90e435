// The display in an SDL window.
#pragma once

#include <string>

#include "pc/display.h"
#include "pc/machine.h"

namespace front {

// The exact pixels, the speaker and the PC's own key codes.
pc::Display WindowDisplay(const pc::Settings& settings);
// True when an SDL window can be opened: a desktop is named ($DISPLAY or $WAYLAND_DISPLAY) and
// SDL's video starts on it, on a driver that shows something (not SDL's offscreen one, unless
// SDL_VIDEODRIVER asks for it). Otherwise why says what is missing.
bool WindowCanOpen(std::string* why = nullptr);

}  // namespace front
