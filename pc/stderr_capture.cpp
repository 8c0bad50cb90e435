#include "pc/stderr_capture.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

namespace pc {

namespace {

volatile sig_atomic_t capturefd = -1;  // the memory file now standing in for fd 2
volatile sig_atomic_t savedfd = -1;    // the real stderr

void CopyOut(int from, int to) {
    char buf[4096];
    off_t off = 0;
    while (true) {
        ssize_t n = pread(from, buf, sizeof buf, off);
        if (n <= 0) break;
        off += n;
        for (ssize_t done = 0; done < n;) {
            ssize_t w = write(to, buf + done, static_cast<size_t>(n - done));
            if (w <= 0) return;
            done += w;
        }
    }
}

void Restore() {
    int saved = savedfd;
    if (saved < 0) return;
    savedfd = -1;
    dup2(saved, 2);
    close(saved);
}

void WriteOut() {
    int mem = capturefd;
    if (mem < 0) return;
    capturefd = -1;
    CopyOut(mem, 2);
    close(mem);
}

}  // namespace

void BeginStderrCapture() {
    if (capturefd >= 0) return;
    int mem = memfd_create("vexo-stderr", MFD_CLOEXEC);
    if (mem < 0) return;
    std::fflush(stderr);
    int saved = fcntl(2, F_DUPFD_CLOEXEC, 3);
    if (saved < 0 || dup2(mem, 2) < 0) {
        close(mem);
        if (saved >= 0) close(saved);
        return;
    }
    savedfd = saved;
    capturefd = mem;
}

void RestoreStderr() {
    std::fflush(stderr);
    Restore();
}

void WriteOutHeldStderr() {
    WriteOut();
}

void RestoreStderrFromSignal() {
    Restore();
}

void WriteOutHeldStderrFromSignal() {
    WriteOut();
}

}  // namespace pc
