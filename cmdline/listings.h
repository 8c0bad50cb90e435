// The program's option table and what the command line can ask for instead of viewing: the
// three listings on stdout.
#pragma once

#include <cstdint>

#include "cmdline/option_parser.h"

extern const OptionDef ProgramOptionTable[];

// Each ends the program with exit code 0 once its listing is out; otherwise they return.
// ShowHelpListing prints when force is set or a help argument is present.
uint16_t ShowHelpListing(int argc, char** argv, uint16_t force);
void ShowBugsListing(int argc, char** argv);
void ShowKeysListing(int argc, char** argv);
