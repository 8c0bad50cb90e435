#include "filemem/text_reading.h"

#include "pc/pc.h"

bool HoldsBeyondAscii(const uint8_t* piece, size_t n) {
    uint8_t any = 0;  // no branch a byte: the loop is vectorized
    for (size_t j = 0; j < n; ++j) any |= piece[j];
    return (any & 0x80) != 0;
}

Reading DetectReading(const uint8_t* piece, size_t n, bool last) {
    size_t beyond = 0;  // characters beyond ASCII
    for (size_t j = 0; j < n;) {
        if (piece[j] < 0x80) {
            ++j;
            continue;
        }
        const pc::Utf8Cells u = pc::Utf8CellsAt(piece + j, n - j);
        if (u.length == 0) {
            if (last) return Reading::Cp437;  // the file ends inside a character
            break;
        }
        if (u.length == 1) return Reading::Cp437;  // a byte that is no UTF-8
        ++beyond;
        j += u.length;
    }
    return beyond > 0 ? Reading::Utf8 : Reading::Cp437;
}
