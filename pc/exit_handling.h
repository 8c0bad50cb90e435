// Every way out of the program gives the terminal back and deletes the registered temporary
// files: exit() through atexit, and the fatal signals, which then die as they would have.
#pragma once

namespace pc {

// Installs the atexit hook and the fatal-signal handlers, once.
void InstallExitHandling();

}  // namespace pc
