// Which display a run gets: VEXO_DISPLAY when set; otherwise the terminal when standard output
// is one, else a window when there is a desktop to open it on, else none (headless).
#pragma once

#include "pc/display.h"
#include "pc/machine.h"

namespace front {

pc::DisplayKind ChooseDisplay(const pc::Settings& settings);
pc::Display DisplayFor(pc::DisplayKind kind, const pc::Settings& settings);

}  // namespace front
