// The file to view, resolved from what the user typed.
#pragma once

#include <cstdint>

#include "base/options.h"

struct ResolvedFile {
    char path[FILENAME_SIZE];  // the path to open
    char name[13];             // the name as the status line shows it, at most 12 characters
    char dir[FILENAME_SIZE];   // the directory part of path
    int64_t size;              // bytes, from the file status
    int handle;                // set by the start-up once the file is open
    // The viewer reads a copy of its input that the DOS layer is still writing beside it
    // (standard input, a compressed file, a file of /proc); handle is the copy's.
    bool streamed;
    int source;  // the viewed file itself while a copy reads from it, else -1
    // One of several files: where the viewer left it (its top line and offset), once shown.
    bool left;
    int32_t lefttop;
    uint16_t lefthoff;
};
