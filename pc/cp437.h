// Code page 437 as the PC shows it, mapped to Unicode: the control range shows the PC's symbols
// (smileys, card suits, arrows ...), 0x7F the house and 0xFF a no-break space. Code 0 is a
// blank cell on the PC and maps to a space.
// The one home of the character set's mappings, both ways and with the UTF-8 they meet, for
// every side: the viewer reaches them through pc/pc.h, pc/ and front/ include this file. It
// includes nothing of the project.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace pc {

inline constexpr char32_t kCp437[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 38
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 48
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 58
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 68
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 78
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// The UTF-8 bytes of cp, a character of the basic plane (below U+10000, no surrogate), written
// to out; returns how many (1 to 3).
inline size_t EncodeUtf8(char32_t cp, uint8_t out[3]) {
    const size_t len = cp < 0x80 ? 1 : cp < 0x800 ? 2 : 3;
    constexpr uint8_t kLeadBits[4] = {0, 0x00, 0xC0, 0xE0};
    out[0] = static_cast<uint8_t>(kLeadBits[len] | cp >> (6 * (len - 1)));
    for (size_t k = 1; k < len; ++k)
        out[k] = static_cast<uint8_t>(0x80 | (cp >> (6 * (len - 1 - k)) & 0x3F));
    return len;
}

// The UTF-8 bytes of the character the PC shows for ch, written to out; returns how many (1 to
// 3: the whole code page lies within the basic plane, so 4 bytes of room are always enough).
inline size_t Cp437ToUtf8(uint8_t ch, char out[4]) {
    uint8_t bytes[3];
    const size_t len = EncodeUtf8(kCp437[ch], bytes);
    std::memcpy(out, bytes, len);
    return len;
}

// The code page 437 byte of a Unicode character; nullopt where the code page lacks it. Space
// gives 0x20 (not the blank 0), the no-break space 0xFF.
std::optional<uint8_t> Cp437FromUnicode(char32_t cp);

// Decodes the UTF-8 character at *pos and moves *pos past it; nullopt (and *pos past the bad
// byte) for a malformed, overlong or surrogate sequence.
std::optional<char32_t> DecodeUtf8(std::string_view text, size_t* pos);

// How a Unicode character shows in code page 437 cells, as a terminal would place it: its own
// glyph where the code page has it; else a look-alike (the letter without its accent,
// typographic quotes and dashes as ' " -, the other spaces as a blank, an ellipsis as three
// dots, heavy and rounded box drawing as the light lines); else the replacement glyph.
// Combining marks and characters of no width (zero-width spaces and joiners, direction marks,
// the byte order mark, variation selectors) take no cell, a wide East Asian character two.
struct Cp437Cells {
    uint8_t count;  // cells: 0 to 3
    bool replaced;  // shown by CP437_REPLACEMENT: the code page has neither it nor a look-alike
    uint8_t ch[3];  // the cells' characters
};
constexpr uint8_t CP437_REPLACEMENT = 0xFE;  // the small square
Cp437Cells Cp437CellsOf(char32_t cp);

// The UTF-8 character that begins text[0, n) (n at least 1) and its cells. length is its bytes;
// a byte that begins no valid sequence takes one byte and shows as its own code page 437
// glyph, as a file read byte by byte shows it; length 0 when text ends inside a sequence that
// the bytes after it may complete. Inline, for the block parse that meets it in every line.
struct Utf8Cells {
    uint8_t length;
    Cp437Cells cells;
};
inline Utf8Cells Utf8CellsAt(const uint8_t* text, size_t n);

// ---- Behind Utf8CellsAt: the cells of U+0080 to U+07FF and of U+2000 to U+26FF, where nearly
// every character of real text lies, each packed into 32 bits: the characters in the low three
// bytes, the count in bits 24 and 25, the replacement in bit 26.
inline constexpr char32_t CP437_CELLS_LOW_END = 0x800;
inline constexpr char32_t CP437_CELLS_HIGH_FIRST = 0x2000, CP437_CELLS_HIGH_END = 0x2700;
extern const std::array<uint32_t, CP437_CELLS_LOW_END - 0x80> kCp437CellsLow;
extern const std::array<uint32_t, CP437_CELLS_HIGH_END - CP437_CELLS_HIGH_FIRST> kCp437CellsHigh;

inline Cp437Cells UnpackCp437Cells(uint32_t e) {
    return Cp437Cells{
        static_cast<uint8_t>(e >> 24 & 3),
        (e >> 26 & 1) != 0,
        {static_cast<uint8_t>(e), static_cast<uint8_t>(e >> 8), static_cast<uint8_t>(e >> 16)}};
}

// The cells of a character beyond the tables, packed as they are.
uint32_t PackedCp437CellsOf(char32_t cp);

// ---- The characters that text beyond ASCII is nearly all made of, found from their first byte
// without a branch on their kind, for the block parse. Each first byte has a rule: where its
// characters' entries begin, which bits of the bytes after it choose among them, and which bits
// those bytes must have. An entry of no length stands for a character the table does not hold,
// and a rule that no bytes meet for a first byte whose characters it holds none of.
struct Utf8LeadRule {
    uint16_t base, high;  // the entry: base + (bytes >> shift & high) + (bytes >> 16 & low)
    uint8_t shift, low;
    uint32_t mask, bits;  // the bits of the four bytes read that such a character fixes
};
// Two bytes (U+0080 to U+07FF, each first byte 64 of them), three from 0xE2 (U+2000 to U+2FFF,
// of which the tables above reach U+26FF: quotes, dashes, signs, box drawing), and the
// ideographs of China, Japan and Korea (U+4E00 to U+9FFF, all wide, all alike): those from
// 0xE4 by their second byte, the rest one entry.
inline constexpr uint32_t UTF8_TWO_BYTE_ENTRIES = CP437_CELLS_LOW_END - 0x80;
inline constexpr uint32_t UTF8_PUNCTUATION_FIRST = UTF8_TWO_BYTE_ENTRIES;
inline constexpr uint32_t UTF8_PUNCTUATION_ENTRIES = 0x1000;
inline constexpr uint32_t UTF8_IDEOGRAPH_LEAD_FIRST =
    UTF8_PUNCTUATION_FIRST + UTF8_PUNCTUATION_ENTRIES;
inline constexpr uint32_t UTF8_WIDE_ENTRY = UTF8_IDEOGRAPH_LEAD_FIRST + 64;
inline constexpr uint32_t UTF8_OTHER_ENTRY = UTF8_WIDE_ENTRY + 1;
inline constexpr uint32_t UTF8_LEAD_ENTRIES = UTF8_OTHER_ENTRY + 1;
struct Utf8LeadTable {
    uint32_t cells[UTF8_LEAD_ENTRIES];  // packed as in kCp437CellsLow
    uint8_t length[UTF8_LEAD_ENTRIES];  // the character's bytes; 0 for none held
    Utf8LeadRule rule[256];             // by first byte
};
const Utf8LeadTable& Utf8LeadTableOf();

// Utf8CellsAt as one number, for a decoder in a hurry: the packed cells in the low 32 bits, the
// length in the bits above. With four bytes or more to look at, the kind of the character
// decides no branch: whether its bytes are valid, and in which table it lies, decide only
// which of the values computed for each kind is taken.
inline uint64_t PackedUtf8CellsAt(const uint8_t* text, size_t n) {
    const uint8_t lead = text[0];
    const uint64_t raw = uint64_t{1} << 32 | uint32_t{1} << 24 | lead;  // the byte as it stands
    if (lead < 0xC2 || lead > 0xF4) return raw;  // ASCII, a continuation byte, no lead byte
    const uint32_t len = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    uint32_t w = 0;  // the bytes, the lead in the low byte
    if (n >= 4) {
        std::memcpy(&w, text, 4);
    } else {
        if (n < len) {
            // Cut short, unless a byte present already says it is no character.
            for (size_t k = 1; k < n; ++k)
                if ((text[k] & 0xC0) != 0x80) return raw;
            return 0;
        }
        for (size_t k = 0; k < len; ++k) w |= uint32_t{text[k]} << (8 * k);
    }
    // The continuation bytes a character of len bytes needs, 10xxxxxx each.
    const uint32_t need = 0xFFFFFFFFu >> (8 * (4 - len)) & 0xC0C0C000u;
    const bool continued = (w & need) == (0x80808000u & need);
    const uint32_t c1 = w >> 8 & 0x3F, c2 = w >> 16 & 0x3F, c3 = w >> 24 & 0x3F;
    const char32_t cp = len == 2   ? (lead & 0x1Fu) << 6 | c1
                        : len == 3 ? (lead & 0x0Fu) << 12 | c1 << 6 | c2
                                   : (lead & 0x07u) << 18 | c1 << 12 | c2 << 6 | c3;
    const char32_t smallest = len == 2 ? 0x80 : len == 3 ? 0x800 : 0x10000;
    if (!continued || cp < smallest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return raw;  // overlong, beyond Unicode, a surrogate, no continuation
    const uint64_t length = uint64_t{len} << 32;
    if (cp < CP437_CELLS_LOW_END) return length | kCp437CellsLow[cp - 0x80];
    if (cp >= CP437_CELLS_HIGH_FIRST && cp < CP437_CELLS_HIGH_END)
        return length | kCp437CellsHigh[cp - CP437_CELLS_HIGH_FIRST];
    return length | PackedCp437CellsOf(cp);
}

inline Utf8Cells Utf8CellsAt(const uint8_t* text, size_t n) {
    const uint64_t packed = PackedUtf8CellsAt(text, n);
    return Utf8Cells{static_cast<uint8_t>(packed >> 32),
                     UnpackCp437Cells(static_cast<uint32_t>(packed))};
}

}  // namespace pc
