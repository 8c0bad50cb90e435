// How the machine passes time when the program waits: for a key that is not there, or a delay.
#pragma once

#include <cstdint>

namespace pc {

// One wait of a program that found no key: up to the next thing that can change. On the real
// clock it sleeps in the display's input poll until the next tick (or the next frame that would
// look different); on the virtual clock it jumps to the next tick or scheduled action.
void WaitForSomething();
// Passes ms of machine time with ticks and frames happening on the way.
void PassMilliseconds(unsigned ms);

}  // namespace pc
