// How UTF-8 text meets the code page: each character as the cells a terminal would give it.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pc/cp437.h"

namespace {

using pc::Cp437CellsOf;
using pc::Utf8CellsAt;

std::string CellsText(const pc::Cp437Cells& c) {
    return std::string(reinterpret_cast<const char*>(c.ch), c.count);
}

TEST(Cp437Cells, EveryGlyphOfTheCodePageIsItself) {
    for (int ch = 1; ch < 256; ++ch) {
        const pc::Cp437Cells c = Cp437CellsOf(pc::kCp437[ch]);
        ASSERT_EQ(c.count, 1) << ch;
        EXPECT_FALSE(c.replaced) << ch;
        // A blank of the code page (0x20, and 0xFF the no-break space) is itself.
        EXPECT_EQ(c.ch[0], ch) << ch;
    }
}

struct Case {
    const char* name;
    std::string utf8;
    std::string cells;  // code page 437 bytes
    bool replaced;
};

TEST(Cp437Cells, CharactersByKind) {
    const Case cases[] = {
        {"accented letter the code page has", "\xC3\xA9", "\x82", false},  // é
        {"Greek letter of mathematics", "\xCF\x80", "\xE3", false},        // π
        {"box drawing", "\xE2\x94\x8C", "\xDA", false},                    // ┌
        {"block shade", "\xE2\x96\x92", "\xB1", false},                    // ▒
        {"sign", "\xC2\xA3", "\x9C", false},                               // £
        {"letter without its accent", "\xC3\x81", "A", false},             // Á
        {"letter of Latin Extended-A", "\xC5\x82", "l", false},            // ł
        {"multiplication sign", "\xC3\x97", "x", false},                   // ×
        {"letter with a stroke", "\xC3\x98", "O", false},                  // Ø
        {"typographic quote", "\xE2\x80\x9C", "\"", false},                // “
        {"apostrophe", "\xE2\x80\x99", "'", false},                        // ’
        {"en dash", "\xE2\x80\x93", "-", false},                           // –
        {"em dash", "\xE2\x80\x94", "-", false},                           // —
        {"thin space", "\xE2\x80\x89", " ", false},                        //
        {"no-break space", "\xC2\xA0", "\xFF", false},                     //
        {"ellipsis", "\xE2\x80\xA6", "...", false},                        // …
        {"heavy box drawing", "\xE2\x94\x8F", "\xDA", false},              // ┏
        {"rounded corner", "\xE2\x95\xAE", "\xBF", false},                 // ╮
        {"no look-alike", "\xE2\x82\xAC", "\xFE", true},                   // €
        {"Cyrillic", "\xD0\x96", "\xFE", true},                            // Ж
        {"combining mark", "\xCC\x81", "", false},                         // U+0301
        {"zero-width space", "\xE2\x80\x8B", "", false},                   // U+200B
        {"zero-width joiner", "\xE2\x80\x8D", "", false},                  // U+200D
        {"byte order mark", "\xEF\xBB\xBF", "", false},                    // U+FEFF
        {"variation selector", "\xEF\xB8\x8F", "", false},                 // U+FE0F
        {"wide ideograph", "\xE6\x97\xA5", "\xFE\xFE", true},              // 日
        {"wide Hangul", "\xED\x95\x9C", "\xFE\xFE", true},                 // 한
        {"wide pictograph", "\xF0\x9F\x98\x80", "\xFE\xFE", true},         // 😀
        {"ideographic space", "\xE3\x80\x80", "  ", false},                //
        {"four bytes, narrow", "\xF0\x9D\x90\x80", "\xFE", true},          // 𝐀
    };
    for (const Case& c : cases) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(c.utf8.data());
        const pc::Utf8Cells got = Utf8CellsAt(bytes, c.utf8.size());
        EXPECT_EQ(got.length, c.utf8.size()) << c.name;
        EXPECT_EQ(CellsText(got.cells), c.cells) << c.name;
        EXPECT_EQ(got.cells.replaced, c.replaced) << c.name;
    }
}

// Bytes that are no UTF-8 show as the code page shows them, one byte each; a sequence that the
// end of the bytes cuts short may go on after them.
TEST(Cp437Cells, BytesThatAreNoUtf8) {
    const struct {
        const char* name;
        std::string bytes;
        uint8_t length;
    } cases[] = {
        {"lone continuation byte", "\x80", 1},
        {"lead without its continuation", "\xC3(", 1},
        {"overlong encoding", "\xC0\xAF", 1},
        {"overlong three bytes", "\xE0\x80\xAF", 1},
        {"surrogate", "\xED\xA0\x80", 1},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", 1},
        {"lead byte no sequence begins with", "\xFF", 1},
        {"cut after its lead", "\xE2", 0},
        {"cut after two of three", "\xE2\x80", 0},
        {"cut after three of four", "\xF0\x9F\x98", 0},
    };
    for (const auto& c : cases) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(c.bytes.data());
        const pc::Utf8Cells got = Utf8CellsAt(bytes, c.bytes.size());
        EXPECT_EQ(got.length, c.length) << c.name;
        if (c.length == 1) {
            EXPECT_EQ(got.cells.count, 1) << c.name;
            EXPECT_EQ(got.cells.ch[0], bytes[0]) << c.name;
            EXPECT_FALSE(got.cells.replaced) << c.name;
        }
    }
}

// The UTF-8 bytes of a code point from U+0080 up.
size_t Encode(char32_t cp, char* out) {
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | cp >> 6);
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<char>(0xE0 | cp >> 12);
        out[1] = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | cp >> 18);
    out[1] = static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
}

// What the plain decoder and the cells of a code point make of the bytes: the length and the
// packed cells, or the lead byte alone where the bytes are no character.
uint64_t PlainCellsAt(const uint8_t* bytes, size_t n) {
    const std::string_view text(reinterpret_cast<const char*>(bytes), n);
    size_t pos = 0;
    const std::optional<char32_t> cp = pc::DecodeUtf8(text, &pos);
    if (!cp) return uint64_t{1} << 32 | uint32_t{1} << 24 | bytes[0];
    return uint64_t{pos} << 32 | pc::PackedCp437CellsOf(*cp);
}

// The block parse's decoder against the plain one: every character beyond ASCII, encoded, with
// text after it and as the last bytes there are; then every lead and second byte with the
// third and fourth taken from the bytes that decide validity (continuation or not, the
// overlong and surrogate edges).
TEST(Cp437Cells, TheParsesDecoderReadsEveryCharacterAsThePlainDecoder) {
    for (char32_t cp = 0x80; cp <= 0x10FFFF; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        char utf8[8] = {};
        const size_t len = Encode(cp, utf8);
        utf8[len] = 'x';
        const auto* bytes = reinterpret_cast<const uint8_t*>(utf8);
        const uint64_t want = uint64_t{len} << 32 | pc::PackedCp437CellsOf(cp);
        ASSERT_EQ(pc::PackedUtf8CellsAt(bytes, 8), want) << std::hex << uint32_t{cp};
        ASSERT_EQ(pc::PackedUtf8CellsAt(bytes, len), want) << std::hex << uint32_t{cp};
    }
    const uint8_t deciding[] = {0x00, 0x3F, 0x7F, 0x80, 0x8F, 0x90,
                                0x9F, 0xA0, 0xBF, 0xC0, 0xE0, 0xFF};
    for (int lead = 0x80; lead <= 0xFF; ++lead)
        for (int second = 0; second <= 0xFF; ++second)
            for (uint8_t third : deciding)
                for (uint8_t fourth : deciding) {
                    const uint8_t bytes[4] = {static_cast<uint8_t>(lead),
                                              static_cast<uint8_t>(second), third, fourth};
                    ASSERT_EQ(pc::PackedUtf8CellsAt(bytes, 4), PlainCellsAt(bytes, 4))
                        << std::hex << lead << ' ' << second << ' ' << int{third} << ' '
                        << int{fourth};
                }
}

}  // namespace
