// What the virtual PC needs of a display: somewhere to show its frames, a source of keys, a
// speaker. front/ provides one of these for the terminal, the window and headless runs.
#pragma once

#include <sys/types.h>

#include <csignal>
#include <cstdint>

#include "pc/machine.h"

namespace pc {

struct Display {
    const char* name = "none";
    // Takes the screen (alternate screen, window ...). Called once, lazily, the first time the
    // program changes what a monitor would show; may end the program with a message (for
    // instance a terminal that is too small) before anything has changed.
    void (*start)() = nullptr;
    // Shows a finished frame. Called at most once per frame, at the start of vertical retrace.
    void (*present)(const Frame& frame) = nullptr;
    // Collects input, handing keys to PushKey/SetShiftFlags/PressPrintScreen; waits at most
    // timeoutns for some (0: only look). Returns true when anything arrived.
    bool (*pollinput)(int64_t timeoutns) = nullptr;
    // Speaker on at hz, or off (hz 0).
    void (*speaker)(unsigned hz) = nullptr;
    // Gives the screen back. Must be safe from exit handlers and signal paths, and idempotent.
    void (*stop)() = nullptr;
    // Async-signal-safe last resort used from fatal signal handlers.
    void (*emergencystop)() = nullptr;
    // The program flushed the keyboard (DosFlushKeyboard): the keys the display holds back for
    // it, and those already typed that it has not read yet, are thrown away as well.
    void (*droptypeahead)() = nullptr;
    // The display takes the terminal over (alternate screen): while it is up, what the program
    // writes to stderr is held back and written out after stop().
    bool hidesterminal = false;
    // False for a display whose boot screen is the user's own screen (the terminal the program
    // was started from): the machine boots to an empty screen instead of its DOS prompt, a
    // frame that shows that screen, in whatever colours, is not presented, the display starts
    // with the first frame that shows something else, and the machine runs through the frames
    // nobody sees without waiting for their retrace.
    bool showsbootscreen = true;
};

// The signals whose default action ends the program (SIGKILL aside, which nothing can catch):
// after them the machine calls emergencystop and dies as it would have; a display that changes
// the terminal's modes for a while hooks the same ones to put them back.
inline constexpr int kFatalSignals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT,
                                        SIGBUS,  SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2, SIGPIPE,
                                        SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM,
                                        SIGPROF, SIGIO,   SIGPWR,    SIGSYS};

// Calls f with each of them, and with the real-time signals, which end the program too.
template <class F>
void ForEachFatalSignal(F f) {
    for (int sig : kFatalSignals) f(sig);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) f(sig);
}

// Hooks handler to every fatal signal, to run once and unblocked (SA_RESETHAND | SA_NODEFER:
// a handler that puts things right and raises the signal again dies of its default action).
// A signal the shell told us to ignore (nohup, background jobs) stays ignored. old, when given,
// receives the actions the hooks replace, by signal number (NSIG of them).
void HookFatalSignals(void (*handler)(int), struct sigaction* old = nullptr);

// Installs handler for sig with flags and an empty mask; old, when given, receives the action
// it replaces.
void HookSignal(int sig, void (*handler)(int), int flags, struct sigaction* old = nullptr);

// A write that turns a reader gone (SIGPIPE) or a file grown past the size limit (SIGXFSZ)
// into an error of this write (EPIPE, EFBIG), not the end of the program.
ssize_t WriteUnsignalled(int fd, const void* data, size_t size);

// The display the machine shows its frames on; set before Boot/Run.
void AttachDisplay(const Display& display);

}  // namespace pc
