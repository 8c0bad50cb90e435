#include <csignal>

#include "pc/display.h"

namespace pc {

void HookSignal(int sig, void (*handler)(int), int flags, struct sigaction* old) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(sig, &action, old);
}

void HookFatalSignals(void (*handler)(int), struct sigaction* old) {
    ForEachFatalSignal([handler, old](int sig) {
        struct sigaction current {};
        sigaction(sig, nullptr, &current);
        if (old) old[sig] = current;
        if (current.sa_handler == SIG_IGN) return;
        HookSignal(sig, handler, SA_RESETHAND | SA_NODEFER);
    });
}

}  // namespace pc
