#include "filemem/text_encoding.h"

#include "filemem/parse/cpu_features.h"
#include "pc/pc.h"

namespace {

// No branch a byte: the compiler makes a vector loop of it, as wide as its target allows.
inline bool AnyHighBit(const uint8_t* piece, size_t n) {
    uint8_t any = 0;
    for (size_t j = 0; j < n; ++j) any |= piece[j];
    return (any & 0x80) != 0;
}

#ifdef VEXO_X86
__attribute__((target("avx2"))) bool AnyHighBitAvx2(const uint8_t* piece, size_t n) {
    return AnyHighBit(piece, n);
}
#endif

}  // namespace

bool HoldsBeyondAscii(const uint8_t* piece, size_t n) {
#ifdef VEXO_X86
    if (HasAvx2()) return AnyHighBitAvx2(piece, n);
#endif
    return AnyHighBit(piece, n);
}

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
