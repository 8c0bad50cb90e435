// The case-folding map of code page 437 as tables, for UpperChar and the matcher's inner loops.
// Only letters whose capitals exist in the code page are mapped; there is no way back to lower
// case.
#pragma once

#include <array>
#include <cstdint>

namespace casefold {

constexpr std::array<uint8_t, 256> BuildUpperMap() {
    std::array<uint8_t, 256> map{};
    for (int c = 0; c < 256; ++c) map[c] = static_cast<uint8_t>(c);
    for (int c = 'a'; c <= 'z'; ++c) map[c] = static_cast<uint8_t>(c - 0x20);
    map[0x81] = 0x9A;  // ü Ü
    map[0x82] = 0x90;  // é É
    map[0x84] = 0x8E;  // ä Ä
    map[0x86] = 0x8F;  // å Å
    map[0x87] = 0x80;  // ç Ç
    map[0x91] = 0x92;  // æ Æ
    map[0x94] = 0x99;  // ö Ö
    map[0xA4] = 0xA5;  // ñ Ñ
    return map;
}

inline constexpr std::array<uint8_t, 256> kUpper = BuildUpperMap();

// No two letters share a capital, so each character has at most one partner.
constexpr std::array<uint8_t, 256> BuildPartnerMap() {
    std::array<uint8_t, 256> partner{};
    for (int c = 0; c < 256; ++c) partner[c] = static_cast<uint8_t>(c);
    for (int c = 0; c < 256; ++c) {
        if (kUpper[c] != c) {
            partner[c] = kUpper[c];
            partner[kUpper[c]] = static_cast<uint8_t>(c);
        }
    }
    return partner;
}

inline constexpr std::array<uint8_t, 256> kPartner = BuildPartnerMap();

}  // namespace casefold

inline uint8_t Upper(uint8_t ch) {
    return casefold::kUpper[ch];
}
// The other character with the same upper-case form (the lower-case letter of a capital that
// has one), or ch itself.
inline uint8_t FoldPartner(uint8_t ch) {
    return casefold::kPartner[ch];
}
