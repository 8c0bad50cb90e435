#include "front/cp437_text.h"

#include <array>
#include <unordered_map>

#include "pc/cp437.h"

namespace front {
namespace {

struct Utf8Table {
    std::array<std::string, 256> text;
    std::unordered_map<char32_t, unsigned char> back;
    Utf8Table() {
        for (int i = 0; i < 256; ++i) {
            char glyph[4];
            text[i].assign(glyph, pc::Cp437ToUtf8(static_cast<uint8_t>(i), glyph));
            // Code 0 shows as a blank, but a typed space is 0x20.
            if (i != 0) back.emplace(pc::kCp437[i], static_cast<unsigned char>(i));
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

std::optional<unsigned char> Cp437FromUnicode(char32_t cp) {
    const auto& back = Table().back;
    if (auto it = back.find(cp); it != back.end()) return it->second;
    return std::nullopt;
}

void AppendUtf8(std::string* out, char32_t cp) {
    if (cp < 0x80) {
        out->push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::optional<char32_t> DecodeUtf8(std::string_view text, size_t* pos) {
    const auto lead = static_cast<unsigned char>(text[*pos]);
    ++*pos;
    if (lead < 0x80) return lead;
    int more;
    char32_t cp;
    if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2;
        cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3;
        cp = lead & 0x07;
    } else {
        return std::nullopt;
    }
    for (int i = 0; i < more; ++i) {
        if (*pos >= text.size()) return std::nullopt;
        const auto next = static_cast<unsigned char>(text[*pos]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        cp = cp << 6 | (next & 0x3F);
        ++*pos;
    }
    static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kSmallest[more] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return std::nullopt;
    }
    return cp;
}

}  // namespace front
