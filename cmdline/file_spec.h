// The file to view, resolved from what the user typed.
#pragma once

#include "base/resolved_file.h"

// Fills result for spec, or ends the program with exit code 1.
void CheckFileSpec(ResolvedFile* result, const char* spec);
