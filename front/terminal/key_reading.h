// The keys the terminal sends: read as they come, the display's answers taken out of them, the
// rest decoded and handed on (the wheel and the suspend key at once, the keys through the key
// queue).
#pragma once

#include "front/terminal/terminal_state.h"

namespace front {

// Reads what the terminal has sent. True when any key came.
bool ReadKeys(Terminal* term);
// Takes the keys the decoder has complete; forces a partial sequence once its wait is over.
// True when any came.
bool TakeKeys(Terminal* term);

}  // namespace front
