#include "front/terminal/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "pc/display.h"
#include "pc/machine.h"

namespace front {
namespace {

// Milliseconds since the process started, by the kernel's clock of its start (in clock ticks
// since boot).
double MsSinceStart() {
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    // Fields from the state (the third) on; the start time is the twenty-second.
    for (int i = 3; i < 22 && fields >> field; ++i) {
    }
    unsigned long long ticks = 0;
    if (!(fields >> ticks)) return -1;
    timespec boot{};
    clock_gettime(CLOCK_BOOTTIME, &boot);
    const double now =
        static_cast<double>(boot.tv_sec) * 1e3 + static_cast<double>(boot.tv_nsec) / 1e6;
    return now - static_cast<double>(ticks) * 1e3 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace

// Opened without waiting and written without waiting: a named pipe nobody reads is refused at
// once, and a line that a full pipe cannot take now is left out.
void OpenTerminalLog(TerminalLog* log, const std::string& path) {
    if (path.empty() || log->fd >= 0) return;
    log->path = path;
    log->fd =
        open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
    if (log->fd < 0) {
        std::fprintf(stderr, "vexo: VEXO_TERMINAL_LOG: %s: %s\n", path.c_str(),
                     errno == ENXIO ? "a named pipe that nobody reads; nothing is logged"
                                    : std::strerror(errno));
    }
    log->secondstart = pc::MonotonicNs();
}

void LogLine(TerminalLog* log, const std::string& line) {
    if (log->fd < 0) return;
    // Looked at before every line, as the viewed file may be opened after the log: whatever the
    // name leads to (a link, a hard link), the file open is checked.
    struct stat st {};
    if (fstat(log->fd, &st) == 0 && pc::IsProgramInput(st)) {
        std::fprintf(stderr,
                     "vexo: VEXO_TERMINAL_LOG: %s is a file the program reads; nothing is "
                     "logged to it\n",
                     log->path.c_str());
        CloseTerminalLog(log);
        return;
    }
    char lead[32];
    std::snprintf(lead, sizeof lead, "%8.1f ms  ", MsSinceStart());
    const std::string text = lead + line + "\n";
    // A line that a full pipe cannot take now is not worth waiting for; a reader gone ends
    // the log.
    if (pc::WriteUnsignalled(log->fd, text.data(), text.size()) < 0 && errno == EPIPE)
        CloseTerminalLog(log);
}

void LogPacing(TerminalLog* log, const PicturePacing& pacing, int64_t now) {
    if (log->fd < 0 || now - log->secondstart < 1'000'000'000) return;
    const double seconds = static_cast<double>(now - log->secondstart) / 1e9;
    char line[128];
    std::snprintf(line, sizeof line, "pictures: %.1f a second sent, %.1f frames passed over",
                  static_cast<double>(pacing.sent - log->sentbefore) / seconds,
                  static_cast<double>(pacing.passedover - log->passedbefore) / seconds);
    LogLine(log, line);
    log->secondstart = now;
    log->sentbefore = pacing.sent;
    log->passedbefore = pacing.passedover;
}

void CloseTerminalLog(TerminalLog* log) {
    if (log->fd >= 0) close(log->fd);
    log->fd = -1;
}

}  // namespace front
