// The temporary files of the DOS layer, which every way out of the program deletes.
#pragma once

namespace pc {

// Deletes the registered temporary files; async-signal-safe.
void RemoveRegisteredTempFiles();

}  // namespace pc
