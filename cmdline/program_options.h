// The command line read into the program's options.
#pragma once

#include "base/options.h"
#include "base/program_name.h"

// Whether the text's colour escapes and overstrikes become the cells' colours.
bool DecodesEscapes(const ProgramOptions& o);

extern const char VersionText[];  // "1.14" and code page 437 0xE1 0xFD

// Fills the options and the resolved file of the program state, or ends the program (title
// screen, listings, errors).
void ProcessArguments(int argc, char** argv);
