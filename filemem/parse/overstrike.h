// man's overstrikes: the formatter prints a character, a backspace and another character in the
// same place, as a typewriter would. c BS c is c in bold, _ BS c and c BS _ are c underlined;
// any other pair leaves the backspace a control character like any other.
#pragma once

#include <cstdint>

enum class Overstrike : uint8_t { None, Bold, Underline };

// What a backspace between the characters before[0, beforelen) and after[0, afterlen) makes
// of them.
Overstrike OverstrikeOf(const uint8_t* before, uint32_t beforelen, const uint8_t* after,
                        uint32_t afterlen);
