/*
 * Sorts the two characters around a backspace by their bytes alone, the first rule met deciding.
 */
#include "filemem/parse/overstrike.h"

#include <cstring>

Overstrike OverstrikeOf(const uint8_t* before, uint32_t beforelen, const uint8_t* after,
                        uint32_t afterlen) {
    if (beforelen == 0 || afterlen == 0) return Overstrike::None;
    // Must precede the underline test: '_' over '_' meets both, and gives Bold.
    if (beforelen == afterlen && std::memcmp(before, after, beforelen) == 0)
        return Overstrike::Bold;
    if ((beforelen == 1 && before[0] == '_') || (afterlen == 1 && after[0] == '_'))
        return Overstrike::Underline;
    return Overstrike::None;
}
