/*
 * Gives the UTF-8 text of a code page 437 byte from a table built at the first call and kept to
 * the program's end, so returned views stay valid.
 */
#include "front/keys/cp437_text.h"

#include <array>
#include <string>

namespace front {
namespace {

struct Utf8Table {
    std::array<std::string, 256> text;
    Utf8Table() {
        for (int i = 0; i < 256; ++i) {
            char glyph[4];
            text[i].assign(glyph, pc::Cp437ToUtf8(static_cast<uint8_t>(i), glyph));
        }
    }
};

const Utf8Table& Table() {
    static const Utf8Table table;
    return table;
}

}  // namespace

std::string_view Utf8OfCp437(unsigned char ch) {
    return Table().text[ch];
}

}  // namespace front
