// How often each character turns up in the text people read, roughly, in prose and in program
// code: the search looks for the rarest characters of a pattern, so that the cells it stops at
// are few. Only the order matters; a wrong guess costs time, never a match.
#pragma once

#include <array>
#include <cstdint>

namespace rarity {

constexpr std::array<uint16_t, 256> BuildFrequencies() {
    std::array<uint16_t, 256> f{};
    for (int c = 0; c < 256; ++c) f[c] = c < 0x20 ? 1 : c < 0x80 ? 8 : 2;
    // Lower-case letters, in parts per ten thousand of English text.
    constexpr uint16_t lower[26] = {650, 120, 230, 320, 1000, 180, 160, 450, 570, 10,  60, 330, 200,
                                    560, 600, 160, 8,   490,  520, 720, 220, 80,  150, 15, 140, 7};
    for (int k = 0; k < 26; ++k) {
        f['a' + k] = lower[k];
        // Capitals are rare beside them, but not as rare as the rarest small letters.
        f['A' + k] = static_cast<uint16_t>(lower[k] / 20 + 6);
    }
    for (int c = '0'; c <= '9'; ++c) f[c] = 25;
    f[' '] = 1700;
    f['\t'] = 40;
    f[','] = 100;
    f['.'] = 100;
    f['-'] = 25;
    f['\''] = 20;
    f['"'] = 15;
    f['('] = 15;
    f[')'] = 15;
    f['='] = 15;
    f[';'] = 12;
    f[':'] = 10;
    f['_'] = 10;
    f['/'] = 10;
    f['*'] = 8;
    f[0x1A] = 30;  // the marker that stands for a tab's first cell
    return f;
}

inline constexpr std::array<uint16_t, 256> kFrequency = BuildFrequencies();

}  // namespace rarity

// The frequency of a character, or of a character and its case partner together when the
// search folds case.
inline uint32_t CharFrequency(uint8_t ch, uint8_t partner) {
    return rarity::kFrequency[ch] + (partner != ch ? rarity::kFrequency[partner] : 0);
}
