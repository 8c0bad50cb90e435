// The headless PC the file memory's benchmarks run on: the virtual clock, a far heap of the
// size asked, and the program's state fresh with the screen's geometry.
#pragma once

#include <cstddef>

#include "base/program_state.h"
#include "pc/machine.h"
#include "pc/pc.h"

namespace bench {

inline void BootForFileMemory(size_t heap) {
    pc::Settings settings;
    settings.virtualclock = true;
    settings.farheap = heap;
    settings.idlelimit = 1e9;
    pc::Boot(settings, "vexo");
    state = ProgramState{};
    state.screen = SCREEN_GEOMETRY;
}

}  // namespace bench
