#include "pc/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "pc/display.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "pc/printer_text.h"
#include "pc/program_step.h"

extern char** environ;

namespace pc {

namespace {

enum class Kind { None, File, Spooler };

constexpr uint8_t kReady = 0x90;            // not busy, selected
constexpr uint8_t kBusy = 0x10;             // selected, busy
constexpr uint8_t kNotReady = 0x08 | 0x01;  // I/O error, time-out
constexpr int kLinesPerPage = 25;
// What a printer file has not taken yet (a pipe whose reader is slow); more is not accepted.
constexpr size_t kMostUntaken = 64 * 1024;
// Spooler runs still going: one that never returns must not let pages pile up processes.
constexpr size_t kMostSpoolerRuns = 8;

Kind kind = Kind::None;
std::string path;  // the printer file or device
int fd = -1;
std::string untaken;   // bytes for the printer file it has not taken yet
bool refused = false;  // the printer file is one of the program's input files; said once
std::string spooler;   // full path of lpr or lp
std::string page;
int pagelines = 0;
std::vector<pid_t> children;
PrinterText text{true, false};

std::string FindOnPath(const char* name) {
    const char* env = std::getenv("PATH");
    std::string dirs = env ? env : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        if (!dir.empty() && dir[0] == '/') {
            std::string candidate = dir + "/" + name;
            struct stat st {};
            if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        start = end + 1;
    }
    return "";
}

void Reap() {
    std::vector<pid_t> running;
    for (pid_t pid : children) {
        int status;
        if (waitpid(pid, &status, WNOHANG) == 0) running.push_back(pid);
    }
    children.swap(running);
}

// One print job per page: the spooler reads the page from its standard input and runs beside
// the program, which never waits for it. No shell is involved and the only argument is the
// command's own name; what the spooler says goes to standard error, not onto the screen.
void SpoolPage() {
    if (page.empty()) return;
    Reap();
    int mem = memfd_create("vexo-page", MFD_CLOEXEC);
    if (mem >= 0) {
        size_t done = 0;
        while (done < page.size()) {
            ssize_t w = write(mem, page.data() + done, page.size() - done);
            if (w <= 0) break;
            done += static_cast<size_t>(w);
        }
        lseek(mem, 0, SEEK_SET);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, mem, 0);
        posix_spawn_file_actions_adddup2(&actions, 2, 1);
        // Nothing else of the program's: a library's file not marked close-on-exec included.
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);
        std::string name = spooler.substr(spooler.rfind('/') + 1);
        char* argv[] = {name.data(), nullptr};
        pid_t pid;
        if (posix_spawn(&pid, spooler.c_str(), &actions, nullptr, argv, environ) == 0)
            children.push_back(pid);
        posix_spawn_file_actions_destroy(&actions);
        close(mem);
    }
    page.clear();
    pagelines = 0;
}

void CloseFile() {
    if (fd >= 0) close(fd);
    fd = -1;
    untaken.clear();
}

// Opened without waiting: a named pipe nobody reads, or a device that is not there, makes the
// printer not ready instead of holding the program in open().
bool OpenFile() {
    if (fd >= 0) return true;
    if (refused) return false;
    fd =
        open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
    if (fd < 0) return false;
    // Whatever the name leads to (a link, a name replaced since), the file opened is checked.
    struct stat st {};
    if (fstat(fd, &st) == 0 && IsProgramInput(st)) {
        CloseFile();
        refused = true;
        std::fprintf(stderr,
                     "vexo: VEXO_PRINTER: %s is a file the program reads; nothing is printed "
                     "to it\n",
                     path.c_str());
        return false;
    }
    return true;
}

// Hands the printer file what it takes now. A failure other than being full ends the page.
void SendUntaken() {
    size_t done = 0;
    while (done < untaken.size()) {
        const ssize_t n = WriteUnsignalled(fd, untaken.data() + done, untaken.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        } else {
            CloseFile();  // opened again for the next page
            return;
        }
    }
    untaken.erase(0, done);
}

uint8_t FileStatus() {
    if (!OpenFile()) return kNotReady;
    SendUntaken();
    if (fd < 0) return kNotReady;
    if (!untaken.empty()) return kBusy;
    // A pipe whose reader has gone reports an error; a full one no room.
    pollfd p{fd, POLLOUT, 0};
    if (poll(&p, 1, 0) == 1 && (p.revents & (POLLERR | POLLHUP | POLLNVAL))) {
        CloseFile();
        return kNotReady;
    }
    if (poll(&p, 1, 0) == 0) return kBusy;
    return kReady;
}

}  // namespace

void ResetPrinter(const std::string& setting, bool utf8) {
    FlushPrinter();
    text = PrinterText{utf8, false};
    page.clear();
    pagelines = 0;
    path.clear();
    spooler.clear();
    refused = false;
    if (!setting.empty()) {
        kind = Kind::File;
        path = setting;
        return;
    }
    spooler = FindOnPath("lpr");
    if (spooler.empty()) spooler = FindOnPath("lp");
    kind = spooler.empty() ? Kind::None : Kind::Spooler;
}

void FlushPrinter() {
    if (kind == Kind::Spooler) SpoolPage();
    if (fd >= 0) SendUntaken();  // once, without waiting: what is not taken now is lost
    CloseFile();
    Reap();
}

}  // namespace pc

uint8_t BiosPrinterStatus(int printer) {
    pc::ProgramStep();
    if (printer != 0) return pc::kNotReady;
    switch (pc::kind) {
        case pc::Kind::File:
            return pc::FileStatus();
        case pc::Kind::Spooler:
            pc::Reap();
            return pc::children.size() < pc::kMostSpoolerRuns ? pc::kReady : pc::kBusy;
        case pc::Kind::None:
            break;
    }
    return pc::kNotReady;
}

size_t PrinterWrite(const void* data, size_t size) {
    pc::ProgramStep();
    if (pc::kind == pc::Kind::None) return 0;
    if (pc::kind == pc::Kind::File && !pc::OpenFile()) return 0;
    std::string out;
    pc::EncodeForPrinter(&pc::text, static_cast<const char*>(data), size, &out);
    if (pc::kind == pc::Kind::File) {
        // The page waits in full or not at all: a part of an encoded row would cut a character.
        const size_t room =
            pc::untaken.size() < pc::kMostUntaken ? pc::kMostUntaken - pc::untaken.size() : 0;
        if (out.size() > room) return 0;
        pc::untaken.append(out);
        pc::SendUntaken();
        return size;
    }
    // A page is 25 lines, whichever line end the printer writes.
    for (char ch : out) {
        pc::page.push_back(ch);
        if (ch == '\n' && ++pc::pagelines == pc::kLinesPerPage) pc::SpoolPage();
    }
    return size;
}
