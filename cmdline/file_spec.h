// The file to view, resolved from what the user typed.
#pragma once

#include "base/resolved_file.h"

// Fills result for spec, or ends the program with exit code 1.
void CheckFileSpec(ResolvedFile* result, const char* spec);
// The same for one of several files: a spec that resolves to none is reported on stderr
// ("... Skipped.") and gives false.
bool TryFileSpec(ResolvedFile* result, const char* spec);
