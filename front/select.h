// Which display a run gets: VEXO_DISPLAY when set; otherwise the terminal when standard output
// is one, else a window when there is a desktop to open it on, else none.
#pragma once

#include "front/display_settings.h"
#include "pc/display.h"
#include "pc/machine.h"

namespace front {

// VEXO_DISPLAY=window where no window can open ends the program at once with a message.
// Auto stands for none: nothing can show the viewer.
DisplayKind ChooseDisplay(const DisplaySettings& settings);
// For none, a display whose start (or a wait for a key) ends the program with a message.
// machine: the settings the machine boots with.
pc::Display DisplayFor(DisplayKind kind, const DisplaySettings& settings,
                       const pc::Settings& machine);

}  // namespace front
