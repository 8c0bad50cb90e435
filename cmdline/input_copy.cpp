#include "cmdline/input_copy.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/fatal.h"
#include "cmdline/compressed_input.h"
#include "cmdline/program_options.h"
#include "cmdline/shown_text.h"
#include "filemem/read_on.h"
#include "pc/pc.h"

namespace {

[[noreturn]] void Fail(const ResolvedFile* file, const char* why) {
    Fatal(FatalScreen::Leave, 1, ProgramName, "%s: %s\n", ShownText(file->path).c_str(), why);
}

}  // namespace

bool StartInputCopy(ResolvedFile* file, long (*source)(void*, uint8_t*, size_t, char*, size_t),
                    void* context, char* why, size_t whysize) {
    char folder[FILENAME_SIZE];
    const int handle = DosStartCopyUpTo(source, context, folder, sizeof folder, READ_AHEAD);
    if (handle < 0) {
        std::snprintf(why, whysize, "%s: %s", ShownText(folder).c_str(), std::strerror(errno));
        return false;
    }
    file->handle = handle;
    file->streamed = true;
    return true;
}

long ReadAsItIs(void* context, uint8_t* buf, size_t size, char* why, size_t whysize) {
    const long n = DosCopyRead(static_cast<int>(reinterpret_cast<intptr_t>(context)), buf, size);
    if (n < 0) std::snprintf(why, whysize, "%s", std::strerror(errno));
    return n;
}

void ReadThroughCopy(ResolvedFile* file) {
    const int fd = file->handle;
    uint8_t head[16];
    const ssize_t n = pread(fd, head, sizeof head, 0);
    const Compression kind =
        n > 0 ? CompressionOf(head, static_cast<size_t>(n)) : Compression::None;
    struct stat st {};
    const bool saysempty = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0;
    if (kind == Compression::None && !saysempty) return;

    char why[512];
    long (*source)(void*, uint8_t*, size_t, char*, size_t) = ReadAsItIs;
    void* context = reinterpret_cast<void*>(static_cast<intptr_t>(fd));
    if (kind != Compression::None) {
        if (!OpenDecompression(fd, kind, why, sizeof why)) Fail(file, why);
        source = ReadDecompressed;
        context = DecompressionContext();
    }
    if (!StartInputCopy(file, source, context, why, sizeof why))
        Fail(file, (std::string("Couldn't initialize and prepare input: ") + why).c_str());
    file->source = fd;
}

void EndInputCopy(ResolvedFile* file) {
    if (!file->streamed) return;
    DosStopCopy();
    CloseDecompression();
    if (file->source >= 0) close(file->source);
    file->source = -1;
}
