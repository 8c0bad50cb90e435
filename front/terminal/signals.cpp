#include "front/terminal/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

#include "pc/display.h"

namespace front {
namespace {

void (*givebackfn)() = nullptr;
int terminalfd = -1;
int pipefds[2] = {-1, -1};
// Lock-free atomics: safe to touch from the handlers, and exchange() loses no event.
std::atomic<bool> resumed{false}, resized{false}, inwrite{false}, stoppending{false},
    stopgroup{false};
static_assert(std::atomic<bool>::is_always_lock_free);
struct sigaction oldtstp {
}, oldcont{}, oldwinch{};

void Wake() {
    if (pipefds[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] ssize_t n = write(pipefds[1], &byte, 1);  // a full pipe wakes anyway
    }
}

// Gives the terminal back and stops, with the whole process group for group; returns once
// continued. Async-signal-safe.
void StopNow(bool group) {
    if (givebackfn && InTerminalForeground(terminalfd)) givebackfn();
    StopUntilContinued(group);
    resumed = true;
    Wake();
}

void OnStop(int) {
    const int saved = errno;
    if (inwrite) {
        stoppending = true;
    } else {
        StopNow(false);
    }
    errno = saved;
}

void OnContinue(int) {
    const int saved = errno;
    resumed = true;
    Wake();
    errno = saved;
}

void OnResize(int) {
    const int saved = errno;
    resized = true;
    Wake();
    errno = saved;
}

}  // namespace

bool InTerminalForeground(int fd) {
    const pid_t foreground = tcgetpgrp(fd);
    return foreground < 0 || foreground == getpgrp();
}

bool InstallTerminalSignals(int fd, void (*giveback)()) {
    if (pipefds[0] < 0) {
        if (pipe2(pipefds, O_CLOEXEC | O_NONBLOCK) != 0) {
            pipefds[0] = pipefds[1] = -1;
            return false;
        }
    }
    givebackfn = giveback;
    terminalfd = fd;
    resumed = false;
    resized = false;
    stoppending = false;
    stopgroup = false;
    inwrite = false;
    pc::HookSignal(SIGTSTP, OnStop, SA_RESTART, &oldtstp);
    pc::HookSignal(SIGCONT, OnContinue, SA_RESTART, &oldcont);
    pc::HookSignal(SIGWINCH, OnResize, SA_RESTART, &oldwinch);
    return true;
}

void RemoveTerminalSignals() {
    if (pipefds[0] < 0) return;
    sigaction(SIGTSTP, &oldtstp, nullptr);
    sigaction(SIGCONT, &oldcont, nullptr);
    sigaction(SIGWINCH, &oldwinch, nullptr);
    givebackfn = nullptr;
    terminalfd = -1;
    close(pipefds[0]);
    close(pipefds[1]);
    pipefds[0] = pipefds[1] = -1;
}

int TerminalSignalFd() {
    return pipefds[0];
}

TerminalEvents TakeTerminalEvents(bool drain) {
    if (drain && pipefds[0] >= 0) {
        char bytes[64];
        while (read(pipefds[0], bytes, sizeof bytes) > 0) {
        }
    }
    TerminalEvents events;
    events.resumed = resumed.exchange(false);
    events.resized = resized.exchange(false);
    return events;
}

void BeginTerminalWrite() {
    inwrite = true;
}

void EndTerminalWrite() {
    inwrite = false;
    if (stoppending.exchange(false)) StopNow(stopgroup.exchange(false));
}

void StopUntilContinued(bool group) {
    struct sigaction installed {};
    struct sigaction deflt {};
    deflt.sa_handler = SIG_DFL;
    sigemptyset(&deflt.sa_mask);
    sigaction(SIGTSTP, &deflt, &installed);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    if (group) {
        kill(0, SIGTSTP);
    } else {
        raise(SIGTSTP);
    }
    // Continued.
    sigaction(SIGTSTP, &installed, nullptr);
}

void SuspendProgram() {
    if (inwrite) {
        stopgroup = true;
        stoppending = true;
        return;
    }
    StopNow(true);
}

}  // namespace front
