#include "pc/cp437.h"

#include <unordered_map>

namespace pc {

std::optional<uint8_t> Cp437FromUnicode(char32_t cp) {
    static const std::unordered_map<char32_t, uint8_t> back = [] {
        std::unordered_map<char32_t, uint8_t> map;
        // Code 0 shows as a blank, but a typed space is 0x20.
        for (int i = 1; i < 256; ++i) map.emplace(kCp437[i], static_cast<uint8_t>(i));
        return map;
    }();
    if (auto it = back.find(cp); it != back.end()) return it->second;
    return std::nullopt;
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

}  // namespace pc
