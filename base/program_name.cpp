// The program's name, on its own: every message of the program starts with it, so whatever prints
// one (the fatal exits among them) links this and not the whole of the options.
#include "base/program_name.h"

const char ProgramName[] = "vexo";
