#include "front/terminal/key_mode.h"

#include <termios.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "front/terminal/signals.h"
#include "pc/display.h"

namespace front {
namespace {

volatile sig_atomic_t keymode = 0;
int keymodefd = -1;
termios linemodes{};
struct sigaction keymodeold[NSIG] {};  // by signal number

// Line editing and echo off, from the modes in linemodes. Async-signal-safe.
void ApplyKeyMode() {
    termios keys = linemodes;
    keys.c_lflag &= ~(ICANON | ECHO);
    keys.c_cc[VMIN] = 1;
    keys.c_cc[VTIME] = 0;
    keymode = tcsetattr(keymodefd, TCSANOW, &keys) == 0;
}

// Ctrl-Z while a question waits for its key: the shell gets its modes back for the stop, and
// after fg the key is again read alone and without echo (the shell does not put back a stopped
// program's modes). Async-signal-safe.
void OnStopInKeyMode(int) {
    const int saved = errno;
    const bool waiting = keymode;
    if (waiting && InTerminalForeground(keymodefd)) tcsetattr(keymodefd, TCSANOW, &linemodes);
    StopUntilContinued();
    if (waiting && tcgetattr(keymodefd, &linemodes) == 0) ApplyKeyMode();
    errno = saved;
}

void OnSignalInKeyMode(int sig) {
    LeaveKeyMode();
    if (sig > 0 && sig < NSIG) sigaction(sig, &keymodeold[sig], nullptr);
    raise(sig);
}

// Once. The modes come back before the machine's own exit handling runs, or the signal's
// default action; the machine's own handler (it does not stop a display that has not started)
// runs after this one.
void GuardKeyMode() {
    static bool guarded = false;
    if (guarded) return;
    guarded = true;
    std::atexit(LeaveKeyMode);
    pc::HookFatalSignals(OnSignalInKeyMode, keymodeold);
    struct sigaction oldstop {};
    sigaction(SIGTSTP, nullptr, &oldstop);
    if (oldstop.sa_handler == SIG_DFL) pc::HookSignal(SIGTSTP, OnStopInKeyMode, SA_RESTART);
}

}  // namespace

void LeaveKeyMode() {
    if (!keymode) return;
    keymode = 0;
    if (InTerminalForeground(keymodefd)) tcsetattr(keymodefd, TCSANOW, &linemodes);
}

void EnterKeyMode(int fd) {
    if (keymode || fd < 0 || tcgetattr(fd, &linemodes) != 0) return;
    keymodefd = fd;
    GuardKeyMode();
    ApplyKeyMode();
}

}  // namespace front
