// The DOS layer's copy beside the program: a task that fills a nameless temporary file from a
// reading routine of the program's while the program reads what is there so far.
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pc/dos_temp_files.h"
#include "pc/pc.h"
#include "pc/settings.h"

namespace pc {

namespace {

// Larger than a pipe's buffer, so that one read takes all a pipe holds.
constexpr size_t kChunk = 128 * 1024;

struct CopyTask {
    DosCopySource source = nullptr;
    void* context = nullptr;
    int writefd = -1;
    int stopfd = -1;  // an eventfd that becomes readable when the copy is to stop
    std::atomic<bool> stopping{false};
    std::atomic<int64_t> bytes{0};
    std::atomic<int64_t> allowed{INT64_MAX};  // the copy waits once it holds this many bytes
    std::atomic<bool> held{false};
    std::atomic<uint8_t> phase{COPY_RUNNING};
    int64_t limit = 0;
    std::string folder;  // where the file lives, for the reason of a failed write
    char why[256] = "";  // written before phase leaves COPY_RUNNING
    std::mutex lock;
    std::condition_variable changed;
    std::thread thread;
};

// Created by DosStartCopy and deleted by DosStopCopy, never by a static destructor, so that an
// exit while the copy runs finds nothing half torn down.
CopyTask* task = nullptr;
DosCopyStatus ended{};  // what the last copy came to, once it is stopped

void Notify(CopyTask* t) {
    std::lock_guard<std::mutex> hold(t->lock);
    t->changed.notify_all();
}

void Finish(CopyTask* t, DosCopyPhase phase, const char* why) {
    std::snprintf(t->why, sizeof t->why, "%s", why);
    t->phase.store(phase, std::memory_order_release);
    Notify(t);
}

// All of data at offset at; false with errno set when the file takes no more.
bool WriteAt(int fd, const uint8_t* data, size_t size, int64_t at, size_t* written) {
    *written = 0;
    while (*written < size) {
        const ssize_t n = pwrite(fd, data + *written, size - *written,
                                 static_cast<off_t>(at + static_cast<int64_t>(*written)));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        *written += static_cast<size_t>(n);
    }
    return true;
}

void RunCopy(CopyTask* t) {
    std::vector<uint8_t> buf(kChunk);
    int64_t at = 0;
    for (;;) {
        if (at >= t->allowed.load()) {
            std::unique_lock<std::mutex> hold(t->lock);
            t->held.store(true);
            t->changed.notify_all();
            t->changed.wait(hold, [&] { return t->stopping.load() || at < t->allowed.load(); });
            t->held.store(false);
        }
        if (t->stopping.load()) return;
        const int64_t room = t->limit - at;
        // One byte more than there is room for tells a source that ends at the limit from one
        // that goes on past it.
        size_t want = static_cast<size_t>(std::min<int64_t>(kChunk, room + 1));
        want = static_cast<size_t>(
            std::min<int64_t>(static_cast<int64_t>(want), std::max<int64_t>(1, t->allowed - at)));
        char why[sizeof t->why] = "";
        const long n = t->source(t->context, buf.data(), want, why, sizeof why);
        if (t->stopping.load()) return;
        if (n < 0) return Finish(t, COPY_FAILED, why[0] ? why : "read error");
        if (n == 0) return Finish(t, COPY_ENDED, "");
        const size_t keep = static_cast<size_t>(std::min<int64_t>(n, room));
        size_t written = 0;
        const bool ok = WriteAt(t->writefd, buf.data(), keep, at, &written);
        const int error = errno;
        at += static_cast<int64_t>(written);
        t->bytes.store(at, std::memory_order_release);
        if (!ok) return Finish(t, COPY_NO_ROOM, (t->folder + ": " + std::strerror(error)).c_str());
        if (static_cast<int64_t>(keep) < n) return Finish(t, COPY_LIMIT, "");
        Notify(t);
    }
}

// A file that no folder names: O_TMPFILE, or, on a file system without it, a file that loses
// its name as soon as it has one.
int CreateNamelessFile(const std::string& folder) {
    int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
    std::string path = folder + "/vexoXXXXXX";
    fd = mkostemp(path.data(), O_CLOEXEC);
    if (fd >= 0) unlink(path.c_str());
    return fd;
}

// The program's own descriptor on the copy, open for reading only, with an offset of its own.
int OpenForReading(int fd) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const int reader = open(self.c_str(), O_RDONLY | O_CLOEXEC);
    return reader >= 0 ? reader : fcntl(fd, F_DUPFD_CLOEXEC, 0);
}

int64_t DefaultLimit(const std::string& folder) {
    struct statvfs fs {};
    if (statvfs(folder.c_str(), &fs) != 0) return INT64_MAX;
    const long double free = static_cast<long double>(fs.f_bavail) * fs.f_frsize;
    return std::max<int64_t>(1, static_cast<int64_t>(free / 2));
}

}  // namespace

}  // namespace pc

long DosCopyRead(int handle, void* buf, size_t size) {
    const int stopfd = pc::task ? pc::task->stopfd : -1;
    for (;;) {
        pollfd fds[2] = {{handle, POLLIN, 0}, {stopfd, POLLIN, 0}};
        const int ready = poll(fds, stopfd >= 0 ? 2 : 1, -1);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return -1;
        if (stopfd >= 0 && (fds[1].revents & POLLIN)) {
            errno = ECANCELED;
            return -1;
        }
        const ssize_t n = read(handle, buf, size);
        if (n >= 0) return n;
        // A handle in non-blocking mode that has nothing now: wait in poll again.
        if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
        return -1;
    }
}

int DosStartCopy(DosCopySource source, void* context, char* folder, size_t foldersize) {
    return DosStartCopyUpTo(source, context, folder, foldersize, INT64_MAX);
}

int DosStartCopyUpTo(DosCopySource source, void* context, char* folder, size_t foldersize,
                     int64_t allowed) {
    DosStopCopy();
    const std::string dir = pc::TempFolder();
    if (folder && foldersize) std::snprintf(folder, foldersize, "%s", dir.c_str());
    if (!source) {
        errno = EINVAL;
        return -1;
    }
    const int fd = pc::CreateNamelessFile(dir);
    if (fd < 0) return -1;
    const int reader = pc::OpenForReading(fd);
    const int stopfd = eventfd(0, EFD_CLOEXEC);
    if (reader < 0 || stopfd < 0) {
        const int error = errno;
        close(fd);
        if (reader >= 0) close(reader);
        if (stopfd >= 0) close(stopfd);
        errno = error;
        return -1;
    }
    auto* t = new pc::CopyTask;
    t->source = source;
    t->context = context;
    t->writefd = fd;
    t->stopfd = stopfd;
    t->folder = dir;
    t->allowed = allowed;
    const size_t setting = pc::CurrentSettings().templimit;
    t->limit = setting ? static_cast<int64_t>(setting) : pc::DefaultLimit(dir);
    pc::task = t;
    // The task takes no signals: they stay the program's. A write past a file size limit then
    // fails with EFBIG instead of ending the program.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    t->thread = std::thread(pc::RunCopy, t);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return reader;
}

void DosGetCopyStatus(DosCopyStatus* status) {
    pc::CopyTask* t = pc::task;
    if (!t) {
        *status = pc::ended;
        return;
    }
    status->phase = t->phase.load(std::memory_order_acquire);
    status->bytes = t->bytes.load(std::memory_order_acquire);
    status->limit = t->limit;
    status->held = t->held.load() && status->phase == COPY_RUNNING;
    std::snprintf(status->why, sizeof status->why, "%s",
                  status->phase == COPY_RUNNING ? "" : t->why);
}

void DosAwaitCopy(int64_t bytes, unsigned ms) {
    pc::CopyTask* t = pc::task;
    if (!t) return;
    std::unique_lock<std::mutex> hold(t->lock);
    t->changed.wait_for(hold, std::chrono::milliseconds(ms),
                        [&] { return t->bytes.load() > bytes || t->phase.load() != COPY_RUNNING; });
}

void DosAllowCopy(int64_t bytes) {
    pc::CopyTask* t = pc::task;
    if (!t || t->allowed.exchange(bytes) == bytes) return;
    pc::Notify(t);
}

void DosStopCopy() {
    pc::CopyTask* t = pc::task;
    if (!t) return;
    DosGetCopyStatus(&pc::ended);
    pc::ended.held = false;
    t->stopping.store(true);
    pc::Notify(t);
    const uint64_t one = 1;
    if (write(t->stopfd, &one, sizeof one) < 0) {
        // An eventfd write fails only on overflow: it is readable already.
    }
    if (t->thread.joinable()) t->thread.join();
    pc::task = nullptr;
    close(t->writefd);
    close(t->stopfd);
    delete t;
}
