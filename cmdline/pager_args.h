// What pagers take on their command line beside one file name: a start command (+N, +G, +,
// +/pattern) anywhere on the line, and further file names after the first.
#pragma once

#include "base/options.h"

// Takes the start commands and the file names after the first out of argv (which keeps the
// rest, in order, for the option table) into options; returns the new argc. The further names
// stand in argv behind the null that ends it now (options->morenames points there). A start
// command that is none of these is reported on stderr and passed over.
int TakePagerArguments(int argc, char** argv, ProgramOptions* options);
