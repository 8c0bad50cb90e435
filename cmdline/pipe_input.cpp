// Pipe mode. Keys come from the terminal, not from the redirected input.
#include "cmdline/pipe_input.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "cmdline/input_copy.h"

uint16_t ReadPipeInput(ResolvedFile* file, char* why, size_t whysize) {
    std::memset(file, 0, sizeof *file);
    file->source = -1;
    std::snprintf(file->name, sizeof file->name, "stdin");
    // The terminal's keys would be the text, and the text the keys.
    if (isatty(STDIN_FILENO)) {
        std::snprintf(why, whysize, "standard input is a terminal; pipe text in");
        return 0;
    }
    void* context = reinterpret_cast<void*>(static_cast<intptr_t>(STDIN_FILENO));
    return StartInputCopy(file, ReadAsItIs, context, why, whysize) ? 1 : 0;
}
