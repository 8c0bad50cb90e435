// The displays' settings, read from the VEXO_* environment variables: which display, how the
// terminal shows the screen, the window's shape, and the scripted runs' keys, shots and idle
// limit. The machine's own settings are pc/'s.
#pragma once

#include <string>

#include "front/terminal/terminal.h"
#include "front/window/window.h"
#include "pc/machine.h"

namespace front {

enum class DisplayKind { Auto, Terminal, Window, Headless };

struct DisplaySettings {
    DisplayKind display = DisplayKind::Auto;      // VEXO_DISPLAY: terminal, window, headless
    TerminalSettings terminal;                    // VEXO_TERMINAL, VEXO_TERMINAL_LOG
    WindowSettings window;                        // VEXO_ASPECT, VEXO_SCALE
    std::string keyscript;                        // VEXO_KEYS: key script (see script/keyscript.h)
    std::string shots;                            // VEXO_SHOTS: frames to write as PNG
    double idlelimit = pc::Settings{}.idlelimit;  // VEXO_IDLE: virtual seconds a headless run
                                                  // waits for keys
};

// Bad values are reported on stderr and end the program with exit code 1.
DisplaySettings DisplaySettingsFromEnvironment();

// The machine's settings for a run on the display of that kind: a headless run goes on the
// virtual clock, which waits idlelimit virtual seconds for keys.
pc::Settings MachineSettingsFor(pc::Settings machine, DisplayKind kind,
                                const DisplaySettings& settings);

}  // namespace front
