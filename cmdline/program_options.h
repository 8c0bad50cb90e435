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
    // UTF-8 when the file's first piece is UTF-8 beyond plain ASCII.
    uint16_t optCp437;
    uint16_t optUtf8;
    // Colour escapes and man's overstrikes: -R decodes them in a file, as they are decoded in
    // standard input by default; -plain shows them as control characters wherever they come.
    uint16_t optColour;
    uint16_t optPlain;
};

// Whether the text's colour escapes and overstrikes become the cells' colours.
bool DecodesEscapes(const ProgramOptions& o);

extern const char ProgramName[];  // "vexo"
extern const char VersionText[];  // "1.14" and code page 437 0xE1 0xFD

// Fills the options and the resolved file of the program state, or ends the program (title
// screen, listings, errors).
void ProcessArguments(int argc, char** argv);
