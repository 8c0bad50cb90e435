// The temporary files of the DOS layer, which every way out of the program deletes.
#pragma once

#include <string>

namespace pc {

// The folder of the machine's temporary files: TMPDIR, or /tmp.
std::string TempFolder();

// Deletes the registered temporary files; async-signal-safe.
void RemoveRegisteredTempFiles();

}  // namespace pc
