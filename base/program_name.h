// The program's name, which starts every message of the program.
#pragma once

extern const char ProgramName[];  // "vexo"
