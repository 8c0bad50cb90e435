#include "front/terminal/device.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "front/terminal/screen_bounds.h"
#include "pc/machine.h"

namespace front {

void WriteAll(int fd, const char* data, size_t size) {
    int stalls = 0;
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n > 0) {
            data += n;
            size -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && ++stalls <= 20) {
            pollfd p{fd, POLLOUT, 0};
            poll(&p, 1, 50);
            continue;
        }
        return;  // the terminal is gone or stuck
    }
}

void WriteText(int fd, const char* text) {
    WriteAll(fd, text, std::strlen(text));
}

void SetNonBlocking(int fd, bool on) {
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0) return;
    fcntl(fd, F_SETFL, on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK);
}

void SetRawInput(int fd, const termios& saved) {
    termios raw = saved;
    raw.c_iflag &= ~(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
    raw.c_lflag &= ~(ICANON | ECHO | ISIG | IEXTEN);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &raw);
}

// A terminal that does not say (or tells a size no screen has): its cells are taken as the
// VGA's, at its word that it fits, and its pixels as not told.
std::pair<int, int> TerminalSize(int fd) {
    winsize ws{};
    const bool told = ioctl(fd, TIOCGWINSZ, &ws) == 0;
    return CellsTold(told, ws.ws_col, ws.ws_row);
}

std::pair<int, int> PixelSize(int fd) {
    winsize ws{};
    const bool told = ioctl(fd, TIOCGWINSZ, &ws) == 0;
    return PixelsTold(told, ws.ws_xpixel, ws.ws_ypixel);
}

}  // namespace front
