// Vevuvaroraze: from what the user typed to one existing file. The name as typed when it opens;
// otherwise the first directory entry that passes one of five looser tests (two neighbouring
// letters swapped, a prefix, a DOS wildcard pattern, all letters, 80 per cent of the letters),
// compared without regard to case. Loose results can be put to the user first.
#pragma once

#include <cstdint>

// Which results are put to the user before they are taken.
enum ConfirmLevel : uint16_t {
    CONFIRM_NONE = 0,     // nothing
    CONFIRM_LETTERS = 1,  // the two letter-coverage passes (the program's level)
    CONFIRM_SEARCH = 2,   // everything a search found
    CONFIRM_ALL = 3,      // everything, the name that opened as typed included
};

// A new path (free it with free()) or null: nothing found, the user said no, or the directory
// could not be listed. prefix starts messages and the prompt; null means "zIdoza".
char* Vevuvaroraze(const char* spec, const char* prefix, uint16_t level);

// dir, a '/' when dir is not empty and does not end in one, then name; null for an empty
// name. A new string (free()).
char* JoinPath(const char* dir, const char* name);
// dir directly followed by name names a regular file that can be read.
bool IsReadableFile(const char* dir, const char* name);
// Asks "CORRECT?>" on stdout and reads one key from the console: true unless n, N or Esc.
bool ConfirmCandidate(const char* prefix, const char* path);
