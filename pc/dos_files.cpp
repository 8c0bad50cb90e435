// DOS open for reading (function 3Dh, read-only): regular files only, and never a wait.
#include "pc/dos_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "pc/machine.h"
#include "pc/pc.h"

namespace pc {

namespace {

std::vector<std::pair<dev_t, ino_t>> inputs;

}  // namespace

bool IsProgramInput(const struct stat& st) {
    for (const auto& [dev, ino] : inputs) {
        if (dev == st.st_dev && ino == st.st_ino) return true;
    }
    return false;
}

void ForgetProgramInputs() {
    inputs.clear();
}

}  // namespace pc

int DosOpenReadOnly(const char* path) {
    // A named pipe in the file's place would hold the open until a writer comes: open without
    // waiting, then look at what was opened.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    int error = 0;
    if (fstat(fd, &st) != 0)
        error = errno;
    else if (!S_ISREG(st.st_mode))
        error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    if (error != 0) {
        close(fd);
        errno = error;
        return -1;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    if (!pc::IsProgramInput(st)) pc::inputs.emplace_back(st.st_dev, st.st_ino);
    return fd;
}
