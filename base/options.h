// The program's options as the command line sets them.
#pragma once

#include <cstdint>

// Long enough for any path Linux takes (PATH_MAX).
constexpr int FILENAME_SIZE = 4096;

// Where the first file opens, as a pager's start command on the command line says.
enum StartKind : uint8_t {
    START_FIRST_PAGE = 0,  // none given: line 1 on the top row
    START_LINE = 1,        // +N: line N on the top row
    START_END = 2,         // +G or +: the last screenful
    START_MATCH = 3,       // +/pattern: the first match
};
constexpr int START_PATTERN_SIZE = 256;

struct StartPlace {
    uint8_t kind;  // StartKind
    int32_t line;
    char pattern[START_PATTERN_SIZE];
};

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
    StartPlace start;
    // The file names after the first, as typed (they point into the command line).
    int morefiles;
    char** morenames;
};
