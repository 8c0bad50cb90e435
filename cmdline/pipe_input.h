// Pipe mode: the viewer reads standard input through a temporary file.
#pragma once

#include <cstdint>

// Copies standard input into a new temporary file, deleted on every way out, and puts its name
// into the options' fileName. 1 on success, 0 on failure (nothing is left behind).
uint16_t ReadPipeInput();
