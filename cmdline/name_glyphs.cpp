#include "cmdline/name_glyphs.h"

#include <cstdint>
#include <string_view>

#include "pc/pc.h"

namespace {

constexpr char kMissingGlyph = '?';

std::string InCodePage(const char* name, bool keepmissing) {
    std::string out;
    if (name == nullptr) return out;
    const std::string_view text(name);
    for (size_t at = 0; at < text.size();) {
        const size_t start = at;
        const auto cp = pc::DecodeUtf8(text, &at);
        if (!cp || *cp < 0x80) {
            // A byte of no UTF-8 character, or ASCII (its controls too): the byte is the PC's
            // character, as in the text.
            at = start + 1;
            out += text[start];
        } else if (const auto ch = pc::Cp437FromUnicode(*cp)) {
            out += static_cast<char>(*ch);
        } else if (keepmissing) {
            out.append(text.substr(start, at - start));
        } else {
            out += kMissingGlyph;
        }
    }
    return out;
}

}  // namespace

std::string NameGlyphs(const char* name) {
    return InCodePage(name, false);
}

std::string NameLetters(const char* name) {
    return InCodePage(name, true);
}
