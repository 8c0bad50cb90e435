#include "front/terminal/owed_answers.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace front {
namespace {

// Device status: a terminal in order answers ESC [ 0 n (or 3 n, "malfunction").
constexpr char kStatusQuestion[] = "\x1b[5n";

int64_t Now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

// Milliseconds until deadline for poll, rounded up; -1 when it has passed.
int MsUntil(int64_t deadline) {
    const int64_t left = deadline - Now();
    if (left <= 0) return -1;
    return static_cast<int>((left + 999'999) / 1'000'000);
}

bool Ask(int fd, int64_t deadline) {
    size_t sent = 0;
    const size_t size = sizeof kStatusQuestion - 1;
    while (sent < size) {
        const ssize_t n = write(fd, kStatusQuestion + sent, size - sent);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const int ms = MsUntil(deadline);
            if (ms < 0) return false;
            pollfd p{fd, POLLOUT, 0};
            poll(&p, 1, ms);
            continue;
        }
        return false;
    }
    return true;
}

// How far the bytes read match the status answer, after one more byte.
int Advance(int matched, char c) {
    if (matched == 1 && c == '[') return 2;
    if (matched == 2 && (c == '0' || c == '3')) return 3;
    if (matched == 3 && c == 'n') return 4;
    return c == '\x1b' ? 1 : 0;
}

}  // namespace

bool SwallowOwedAnswers(int fd, int64_t timeoutns) {
    const int saved = errno;
    const int64_t deadline = Now() + timeoutns;
    bool answered = false;
    if (fd >= 0 && Ask(fd, deadline)) {
        int matched = 0;
        while (!answered) {
            const int ms = MsUntil(deadline);
            if (ms < 0) break;
            pollfd p{fd, POLLIN, 0};
            const int ready = poll(&p, 1, ms);
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0 || !(p.revents & POLLIN)) break;  // the time is up, or a hang-up
            char c = 0;
            const ssize_t n = read(fd, &c, 1);
            if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
            if (n <= 0) break;
            matched = Advance(matched, c);
            answered = matched == 4;
        }
    }
    errno = saved;
    return answered;
}

}  // namespace front
