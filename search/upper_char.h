// The upper-case map of code page 437, shared by the search and the file-name resolution.
#pragma once

#include <cstdint>

uint8_t UpperChar(uint8_t ch);
