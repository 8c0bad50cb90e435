// The program's name, on its own: every message of the program starts with it, so whatever prints
// one (the fatal exits among them) links this and not the whole of the options.
#include "cmdline/program_options.h"

const char ProgramName[] = "vexo";
