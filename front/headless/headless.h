// The display for no screen at all.
#pragma once

#include "pc/display.h"
#include "pc/machine.h"

namespace front {

// No screen: frames only as PNG shots on request (VEXO_SHOTS), keys only from a key script
// (VEXO_KEYS), the speaker silent. With the real clock its input poll sleeps.
pc::Display HeadlessDisplay(const pc::Settings& settings);

}  // namespace front
