/*
 * Writes without letting a broken pipe or a file size limit raise a signal, and hooks fatal
 * signals except those already ignored.
 */
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "pc/display.h"

namespace pc {

ssize_t WriteUnsignalled(int fd, const void* data, size_t size) {
    sigset_t quiet, old;
    sigemptyset(&quiet);
    sigaddset(&quiet, SIGPIPE);
    sigaddset(&quiet, SIGXFSZ);
    pthread_sigmask(SIG_BLOCK, &quiet, &old);
    const ssize_t n = write(fd, data, size);
    const int error = errno;
    if (n < 0 && (error == EPIPE || error == EFBIG)) {
        const timespec none{0, 0};
        // The failed write left its signal pending; taking it here, without waiting, keeps it from
        // arriving once the old mask is back.
        while (sigtimedwait(&quiet, nullptr, &none) > 0) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    errno = error;
    return n;
}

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
        // Indexed by signal number, and filled in for ignored signals too.
        if (old) old[sig] = current;
        if (current.sa_handler == SIG_IGN) return;
        // The handler runs once: the default action is back on entry, and a signal raised again
        // inside it is not held up.
        HookSignal(sig, handler, SA_RESETHAND | SA_NODEFER);
    });
}

}  // namespace pc
