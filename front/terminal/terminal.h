// The display in the terminal the program runs in.
#pragma once

#include "pc/display.h"
#include "pc/machine.h"

namespace front {

// The frame as a picture where the terminal shows pictures (kitty graphics, sixel), else the
// cell grid in colour; keys through libtermkey.
pc::Display TerminalDisplay(const pc::Settings& settings);

}  // namespace front
