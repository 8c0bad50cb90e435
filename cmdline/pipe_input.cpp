// Pipe mode: standard input copied into a temporary file that the viewer then opens like any
// other. Keys come from the terminal, not from the redirected input.
#include "cmdline/pipe_input.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "driver/program_state.h"
#include "pc/pc.h"

namespace {

constexpr size_t PIPE_CHUNK = 16383;

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Until the end of the input: a pipe hands over what it has, often less than was asked for,
// long before it ends.
bool CopyInput(int fd, char* buf) {
    for (;;) {
        const ssize_t n = read(STDIN_FILENO, buf, PIPE_CHUNK);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        if (!WriteAll(fd, buf, static_cast<size_t>(n))) return false;
    }
}

}  // namespace

uint16_t ReadPipeInput() {
    char* buf = static_cast<char*>(std::malloc(PIPE_CHUNK));
    if (buf == nullptr) return 0;
    char path[sizeof state.options.fileName];
    const int fd = DosCreateTempFile(ProgramName, path, sizeof path);
    if (fd < 0) {
        std::free(buf);
        return 0;
    }
    // From here on every way out of the program takes the file with it.
    DosRemoveAtExit(path);
    bool ok = CopyInput(fd, buf);
    ok = close(fd) == 0 && ok;
    std::free(buf);
    if (!ok) {
        unlink(path);
        DosForgetTempFile(path);
        return 0;
    }
    std::memcpy(state.options.fileName, path, std::strlen(path) + 1);
    return 1;
}
