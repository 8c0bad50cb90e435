#include "filemem/text_encoding.h"

#include "pc/pc.h"

TextEncoding DetectEncoding(const uint8_t* piece, size_t n, bool last) {
    size_t beyond = 0;  // characters beyond ASCII
    for (size_t j = 0; j < n;) {
        if (piece[j] < 0x80) {
            ++j;
            continue;
        }
        const pc::Utf8Cells u = pc::Utf8CellsAt(piece + j, n - j);
        if (u.length == 0) {
            if (last) return TextEncoding::Cp437;  // the file ends inside a character
            break;
        }
        if (u.length == 1) return TextEncoding::Cp437;  // a byte that is no UTF-8
        ++beyond;
        j += u.length;
    }
    return beyond > 0 ? TextEncoding::Utf8 : TextEncoding::Cp437;
}
