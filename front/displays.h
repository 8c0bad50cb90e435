// The three displays the machine can show its screen on.
#pragma once

#include "pc/display.h"

namespace front {

// No screen: frames only as PNG shots on request (VEXO_SHOTS), keys only from a key script
// (VEXO_KEYS), the speaker silent. With the real clock its input poll sleeps.
pc::Display HeadlessDisplay(const pc::Settings& settings);
// The terminal the program runs in: the cell grid in colour, keys through libtermkey.
pc::Display TerminalDisplay(const pc::Settings& settings);
// An SDL window with the exact pixels, the speaker and the PC's own key codes.
pc::Display WindowDisplay(const pc::Settings& settings);

}  // namespace front
