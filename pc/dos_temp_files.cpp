// DOS temporary files: created exclusively for the owner, and deleted on every way out.
#include "pc/dos_temp_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pc/exit_handling.h"
#include "pc/pc.h"

namespace pc {

namespace {

// A fixed table rather than a container, so that a signal handler can walk it safely.
constexpr int kSlots = 16;
constexpr size_t kPathMax = 4096;
char paths[kSlots][kPathMax];
volatile sig_atomic_t used[kSlots];

}  // namespace

std::string TempFolder() {
    const char* dir = std::getenv("TMPDIR");
    return dir && *dir ? dir : "/tmp";
}

void RemoveRegisteredTempFiles() {
    for (int i = 0; i < kSlots; ++i) {
        if (!used[i]) continue;
        used[i] = 0;
        std::atomic_signal_fence(std::memory_order_seq_cst);
        unlink(paths[i]);
    }
}

}  // namespace pc

int DosCreateTempFile(const char* prefix, char* path, size_t size) {
    if (!prefix || !path || std::strchr(prefix, '/')) {
        errno = EINVAL;
        return -1;
    }
    std::string name = pc::TempFolder() + "/" + prefix + "XXXXXX";
    if (name.size() + 1 > size) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::strcpy(path, name.c_str());
    // mkostemp opens with O_CREAT | O_EXCL and mode 0600.
    int fd = mkostemp(path, O_CLOEXEC);
    if (fd < 0) path[0] = '\0';
    return fd;
}

void DosRemoveAtExit(const char* path) {
    if (!path || !*path || std::strlen(path) >= pc::kPathMax) return;
    pc::InstallExitHandling();
    for (int i = 0; i < pc::kSlots; ++i) {
        if (pc::used[i] && std::strcmp(pc::paths[i], path) == 0) return;
    }
    for (int i = 0; i < pc::kSlots; ++i) {
        if (pc::used[i]) continue;
        std::strcpy(pc::paths[i], path);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        pc::used[i] = 1;
        return;
    }
}

void DosForgetTempFile(const char* path) {
    if (!path) return;
    for (int i = 0; i < pc::kSlots; ++i) {
        if (pc::used[i] && std::strcmp(pc::paths[i], path) == 0) pc::used[i] = 0;
    }
}
