// What a program started after the viewer could read from the terminal: the bytes waiting in
// its input, read without flushing it and without waiting for a line, shown one line per call
// (control bytes as \xNN) after a label. The terminal's modes are put back as they were.
//   tty_left LABEL FILE   (appends "LABEL: BYTES" to FILE)
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const int fd = open("/dev/tty", O_RDWR | O_NOCTTY);
    if (fd < 0) return 1;
    termios saved{};
    if (tcgetattr(fd, &saved) != 0) return 1;
    termios now = saved;
    now.c_lflag &= ~(ICANON | ECHO);
    now.c_cc[VMIN] = 0;
    now.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &now);
    // What is there now, and what comes within a moment after: an answer the terminal sends
    // late reaches the next program all the same.
    std::string got;
    int wait = 300;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, wait) <= 0) break;
        char bytes[256];
        const ssize_t n = read(fd, bytes, sizeof bytes);
        if (n <= 0) break;
        got.append(bytes, static_cast<size_t>(n));
        wait = 100;
    }
    tcsetattr(fd, TCSANOW, &saved);
    std::string shown;
    for (unsigned char c : got) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            shown += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            shown += hex;
        }
    }
    FILE* out = std::fopen(argv[2], "a");
    if (!out) return 1;
    std::fprintf(out, "%s: %s\n", argv[1], shown.c_str());
    return std::fclose(out) == 0 ? 0 : 1;
}
