// The command line read into the program's options.
#pragma once

#include "base/options.h"
#include "base/program_name.h"

extern const char VersionText[];  // "1.14" and code page 437 0xE1 0xFD

// Fills the options and the resolved file of the program state, or ends the program (title
// screen, listings, errors).
void ProcessArguments(int argc, char** argv);
