// The program's options as the command line sets them.
#pragma once

#include <cstdint>

// Long enough for any path Linux takes (PATH_MAX).
constexpr int FILENAME_SIZE = 4096;

struct ProgramOptions {
    char fileName[FILENAME_SIZE];  // the file name as typed; in pipe mode the temp file
    uint16_t optHelp;
    uint16_t optBugs;
    uint16_t optKeys;
    uint16_t optPipe;
    uint16_t optColWrap;
    uint16_t optWordWrap;
    // How the text is read: -cp437 byte by byte as code page 437, -utf8 as UTF-8; neither:
    // UTF-8 when the first piece beyond plain ASCII is UTF-8.
    uint16_t optCp437;
    uint16_t optUtf8;
    // Colour escapes and man's overstrikes: -R decodes them in a file, as they are decoded in
    // standard input by default; -plain shows them as control characters wherever they come.
    uint16_t optColour;
    uint16_t optPlain;
};
