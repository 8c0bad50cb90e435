// The display in the terminal the program runs in.
#pragma once

#include <string>

#include "front/terminal/terminal_mode.h"
#include "pc/display.h"

namespace front {

struct TerminalSettings {
    TerminalMode mode = TerminalMode::Auto;  // VEXO_TERMINAL: pictures or cells
    std::string log;                         // VEXO_TERMINAL_LOG: the terminal's answers
};

// The frame as a picture where the terminal shows pictures (kitty graphics, sixel), else the
// cell grid in colour; keys through libtermkey.
pc::Display TerminalDisplay(const TerminalSettings& settings);

}  // namespace front
