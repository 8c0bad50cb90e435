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
    struct sigaction action {};
    action.sa_handler = OnFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    ForEachFatalSignal([&action](int sig) {
        struct sigaction old {};
        sigaction(sig, nullptr, &old);
        // A signal the shell told us to ignore (nohup, background jobs) stays ignored.
        if (old.sa_handler == SIG_IGN) return;
        sigaction(sig, &action, nullptr);
    });
}

}  // namespace pc
