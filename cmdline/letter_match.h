// The letter tests of the file-name resolution: how many of the letters match, and names
// that differ in a few letters.
#pragma once

#include <cstdint>

// Percentage of pattern's characters found in name, each occurrence counted once; -1 when
// either is empty or longer than 256 characters.
int16_t LetterCoverage(const char* pattern, const char* name);
// Same length, and every differing character of a found in b within window places (0: any
// place); each such character costs a miss, at most misses of them (0: no limit).
uint16_t NearlyEqual(const char* a, const char* b, int window, int misses);
// Null or empty.
bool IsEmptyText(const char* s);
