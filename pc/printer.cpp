#include "pc/printer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "pc/pc.h"
#include "pc/program_step.h"

extern char** environ;

namespace pc {

namespace {

enum class Kind { None, File, Spooler };

constexpr uint8_t kReady = 0x90;            // not busy, selected
constexpr uint8_t kNotReady = 0x08 | 0x01;  // I/O error, time-out
constexpr int kLinesPerPage = 25;

Kind kind = Kind::None;
std::string path;  // the printer file or device
int fd = -1;
std::string spooler;  // full path of lpr or lp
std::string page;
int pagelines = 0;
std::vector<pid_t> children;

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

// Waits a moment for the spooler runs still going, so that jobs arrive in order and the last
// pages are taken before the program is gone, but never hangs on a spooler that does not return.
void AwaitSpooler() {
    for (int i = 0; i < 200 && !children.empty(); ++i) {
        Reap();
        if (!children.empty()) usleep(10'000);
    }
}

// One print job per page: the spooler reads the page from its standard input. No shell is
// involved and the only argument is the command's own name.
void SpoolPage() {
    if (page.empty()) return;
    AwaitSpooler();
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
    Reap();
}

bool OpenFile() {
    if (fd < 0) fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
    return fd >= 0;
}

}  // namespace

void ResetPrinter(const std::string& setting) {
    FlushPrinter();
    page.clear();
    pagelines = 0;
    path.clear();
    spooler.clear();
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
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
    AwaitSpooler();
}

}  // namespace pc

uint8_t BiosPrinterStatus(int printer) {
    pc::ProgramStep();
    if (printer != 0) return pc::kNotReady;
    switch (pc::kind) {
        case pc::Kind::File:
            return pc::OpenFile() ? pc::kReady : pc::kNotReady;
        case pc::Kind::Spooler:
            return pc::kReady;
        case pc::Kind::None:
            break;
    }
    return pc::kNotReady;
}

size_t PrinterWrite(const void* data, size_t size) {
    pc::ProgramStep();
    const char* bytes = static_cast<const char*>(data);
    if (pc::kind == pc::Kind::File) {
        if (!pc::OpenFile()) return 0;
        size_t done = 0;
        while (done < size) {
            ssize_t w = write(pc::fd, bytes + done, size - done);
            if (w <= 0) break;
            done += static_cast<size_t>(w);
        }
        return done;
    }
    if (pc::kind != pc::Kind::Spooler) return 0;
    for (size_t i = 0; i < size; ++i) {
        char prev = pc::page.empty() ? '\0' : pc::page.back();
        pc::page.push_back(bytes[i]);
        if (prev == '\r' && bytes[i] == '\n' && ++pc::pagelines == pc::kLinesPerPage)
            pc::SpoolPage();
    }
    return size;
}
