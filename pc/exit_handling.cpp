#include "pc/exit_handling.h"

#include <csignal>
#include <cstdlib>

#include "pc/display.h"
#include "pc/display_link.h"
#include "pc/dos_temp_files.h"
#include "pc/machine.h"

namespace pc {

namespace {

bool installed = false;

void OnFatalSignal(int sig) {
    EmergencyStopDisplay();
    RemoveRegisteredTempFiles();
    // The handler was installed to run once: the signal now takes its default action.
    raise(sig);
}

void ShutdownAtExit() {
    Shutdown();
}

}  // namespace

void InstallExitHandling() {
    if (installed) return;
    installed = true;
    std::atexit(ShutdownAtExit);
    HookFatalSignals(OnFatalSignal);
}

}  // namespace pc
