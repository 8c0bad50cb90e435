#include "pc/cp437.h"

#include <array>
#include <iterator>
#include <unordered_map>

#include "pc/unicode_cells.h"

namespace pc {

std::optional<uint8_t> Cp437FromUnicode(char32_t cp) {
    // Built on the first call and kept for later ones.
    static const std::unordered_map<char32_t, uint8_t> back = [] {
        // As emplace keeps an existing entry, a character found under two codes would map to the
        // lower one.
        std::unordered_map<char32_t, uint8_t> map;
        // Code 0 shows as a blank, but a typed space is 0x20.
        for (int i = 1; i < 256; ++i) map.emplace(kCp437[i], static_cast<uint8_t>(i));
        return map;
    }();
    if (auto it = back.find(cp); it != back.end()) return it->second;
    return std::nullopt;
}

// Needs *pos to be inside the text. It moves at least one byte even on failure, so a caller's loop
// makes progress. A bad continuation byte is not consumed: E2 82 41 fails with *pos at the 41,
// which then decodes as 'A'.
std::optional<char32_t> DecodeUtf8(std::string_view text, size_t* pos) {
    const auto lead = static_cast<unsigned char>(text[*pos]);
    ++*pos;
    if (lead < 0x80) return lead;
    int more;
    char32_t cp;
    // C0 and C1 are left out because they could only start overlong forms of ASCII; leads above F4
    // would pass U+10FFFF.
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
        // Text that ends inside a sequence fails here, with *pos at the end.
        if (*pos >= text.size()) return std::nullopt;
        const auto next = static_cast<unsigned char>(text[*pos]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        cp = cp << 6 | (next & 0x3F);
        ++*pos;
    }
    static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms, surrogates and values past the end of Unicode. E0 80 AF, for
    // instance, decodes to 0x2F, below the 0x800 that three bytes must reach.
    if (cp < kSmallest[more] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return std::nullopt;
    }
    return cp;
}

namespace {

// Table entries: the cells' characters, their count and whether they are the replacement.
constexpr uint32_t Entry(uint8_t count, bool replaced, uint8_t a, uint8_t b = 0, uint8_t c = 0) {
    // Characters fill bits 0 to 23 in display order, the count bits 24 and 25, and the flag bit
    // 26. Three dots pack to 0x032E2E2E. A count above 3 would run into the flag.
    return uint32_t{a} | uint32_t{b} << 8 | uint32_t{c} << 16 | uint32_t{count} << 24 |
           uint32_t{replaced} << 26;
}
constexpr uint32_t kReplaced = Entry(1, true, CP437_REPLACEMENT);
// A count of zero, so a combining mark takes up no cell.
constexpr uint32_t kNoCell = Entry(0, false, 0);

// The widths and letters of Unicode, from libutf8proc at build time (tools/unicode_cells.cpp).
using Range = UnicodeRange;
constexpr const Range (&kNoWidth)[std::size(kUnicodeNoWidth)] = kUnicodeNoWidth;
constexpr const Range (&kWide)[std::size(kUnicodeWide)] = kUnicodeWide;

// The ranges are in order and apart.
constexpr bool In(const Range* ranges, size_t n, char32_t cp) {
    size_t lo = 0, hi = n;
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (cp < ranges[mid].first)
            hi = mid;
        else if (cp > ranges[mid].last)
            lo = mid + 1;
        else
            return true;
    }
    return false;
}

// The letter a letter beyond the code page shows as, from its decomposition; 0 for none.
constexpr uint8_t BaseOf(char32_t cp) {
    size_t lo = 0, hi = std::size(kUnicodeBases);
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (cp < kUnicodeBases[mid].cp)
            hi = mid;
        else if (cp > kUnicodeBases[mid].cp)
            lo = mid + 1;
        else
            return kUnicodeBases[mid].base;
    }
    return 0;
}

// The letters of U+00C0 to U+017F without their accents, for those the code page lacks ('.'
// where it has the letter itself, '?' where no letter stands in).
constexpr char kLatinBases[] =
    "AAAA....E.EEIIIID.OOOOx?OUUU.YP....a............d....o..o....yp."
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi??JjKkkLlLlLlL"
    "lLlNnNnNnnNnOoOoOo??RrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
// 192 letters and the terminating zero. A missing or extra character would shift the base of every
// letter after it.
static_assert(sizeof kLatinBases == 0x180 - 0xC0 + 1);

// All characters from first to last, inclusive, share the one entry.
struct LookAlike {
    char32_t first, last;
    uint32_t entry;
};
constexpr uint32_t One(uint8_t ch) {
    return Entry(1, false, ch);
}
// Look-alikes beyond the accented letters.
constexpr LookAlike kLookAlikes[] = {
    {0x00A6, 0x00A6, One('|')},
    {0x00A8, 0x00A8, One('"')},
    {0x00AF, 0x00AF, One('-')},
    {0x00B3, 0x00B3, One('3')},
    {0x00B4, 0x00B4, One('\'')},
    {0x00B8, 0x00B8, One(',')},
    {0x00B9, 0x00B9, One('1')},
    {0x02B9, 0x02B9, One('\'')},
    {0x02BA, 0x02BA, One('"')},
    {0x02BC, 0x02BC, One('\'')},
    {0x02C6, 0x02C6, One('^')},
    {0x02C8, 0x02C8, One('\'')},
    {0x02DC, 0x02DC, One('~')},
    {0x2000, 0x200A, One(' ')},
    {0x2010, 0x2015, One('-')},
    {0x2018, 0x201B, One('\'')},
    {0x201C, 0x201F, One('"')},
    {0x2020, 0x2021, One('+')},
    {0x2024, 0x2024, One('.')},
    {0x2026, 0x2026, Entry(3, false, '.', '.', '.')},
    {0x2028, 0x2029, One(' ')},
    {0x202F, 0x202F, One(' ')},
    {0x2032, 0x2032, One('\'')},
    {0x2033, 0x2033, One('"')},
    {0x2039, 0x2039, One('<')},
    {0x203A, 0x203A, One('>')},
    {0x2043, 0x2043, One('-')},
    {0x2044, 0x2044, One('/')},
    {0x205F, 0x205F, One(' ')},
    {0x2212, 0x2212, One('-')},
    {0x2215, 0x2215, One('/')},
    {0x2217, 0x2217, One('*')},
    {0x2223, 0x2223, One('|')},
    {0x2236, 0x2236, One(':')},
    {0x223C, 0x223C, One('~')},
    // Box drawing: heavy, dashed and rounded lines as the light ones.
    {0x2501, 0x2501, One(0xC4)},
    {0x2503, 0x2503, One(0xB3)},
    {0x2504, 0x2505, One(0xC4)},
    {0x2506, 0x2507, One(0xB3)},
    {0x2508, 0x2509, One(0xC4)},
    {0x250A, 0x250B, One(0xB3)},
    {0x250D, 0x250F, One(0xDA)},
    {0x2511, 0x2513, One(0xBF)},
    {0x2515, 0x2517, One(0xC0)},
    {0x2519, 0x251B, One(0xD9)},
    {0x251D, 0x2523, One(0xC3)},
    {0x2525, 0x252B, One(0xB4)},
    {0x252D, 0x2533, One(0xC2)},
    {0x2535, 0x253B, One(0xC1)},
    {0x253D, 0x254B, One(0xC5)},
    {0x254C, 0x254D, One(0xC4)},
    {0x254E, 0x254F, One(0xB3)},
    {0x256D, 0x256D, One(0xDA)},
    {0x256E, 0x256E, One(0xBF)},
    {0x256F, 0x256F, One(0xD9)},
    {0x2570, 0x2570, One(0xC0)},
    {0x2574, 0x2574, One(0xC4)},
    {0x2575, 0x2575, One(0xB3)},
    {0x2576, 0x2576, One(0xC4)},
    {0x2577, 0x2577, One(0xB3)},
    {0x2578, 0x2578, One(0xC4)},
    {0x2579, 0x2579, One(0xB3)},
    {0x257A, 0x257A, One(0xC4)},
    {0x257B, 0x257B, One(0xB3)},
    // Blocks and shapes as the nearest the code page has.
    {0x2581, 0x2587, One(0xDC)},
    {0x2589, 0x258B, One(0xDD)},
    {0x258D, 0x258F, One(0xDD)},
    {0x2594, 0x2594, One(0xDF)},
    {0x2595, 0x2595, One(0xDE)},
    {0x25AA, 0x25AB, One(0xFE)},
    {0x25B6, 0x25B6, One(0x10)},
    {0x25C0, 0x25C0, One(0x11)},
    {0x25C6, 0x25C6, One(0x04)},
    {0x25CF, 0x25CF, One(0x07)},
    {0x25E6, 0x25E6, One(0x09)},
};

// Dense tables for the two stretches where most text lives: U+0080 to U+07FF (Latin, Greek,
// Cyrillic, Hebrew, Arabic and their marks) and U+2000 to U+26FF (punctuation, arrows,
// mathematics, box drawing, blocks, shapes and the card suits and faces of the code page).
constexpr char32_t kLowFirst = 0x80, kLowEnd = CP437_CELLS_LOW_END;
// The ends of both stretches are exclusive, so end minus first is the table size.
constexpr char32_t kHighFirst = CP437_CELLS_HIGH_FIRST, kHighEnd = CP437_CELLS_HIGH_END;

struct Tables {
    std::array<uint32_t, kLowEnd - kLowFirst> low;
    std::array<uint32_t, kHighEnd - kHighFirst> high;
};

// Gives null outside both tables. The glyph pass of MakeTables relies on that to skip ASCII, which
// has no slot.
constexpr uint32_t* Slot(Tables& t, char32_t cp) {
    if (cp >= kLowFirst && cp < kLowEnd) return &t.low[cp - kLowFirst];
    if (cp >= kHighFirst && cp < kHighEnd) return &t.high[cp - kHighFirst];
    return nullptr;
}

// Two replacement cells, so that a wide character still takes its two columns and the text after
// it stays aligned.
constexpr uint32_t kWideCells = Entry(2, true, CP437_REPLACEMENT, CP437_REPLACEMENT);

// Without a glyph or a look-alike: no cell, two squares or one, by the character's width.
constexpr uint32_t Unmapped(char32_t cp) {
    if (In(kNoWidth, std::size(kNoWidth), cp)) return kNoCell;
    if (In(kWide, std::size(kWide), cp)) return kWideCells;
    return kReplaced;
}

constexpr Tables MakeTables() {
    Tables t{};
    for (char32_t cp = kLowFirst; cp < kLowEnd; ++cp) *Slot(t, cp) = Unmapped(cp);
    for (char32_t cp = kHighFirst; cp < kHighEnd; ++cp) *Slot(t, cp) = Unmapped(cp);
    for (const UnicodeBase& l : kUnicodeBases)
        if (uint32_t* e = Slot(t, l.cp)) *e = One(l.base);
    for (const LookAlike& l : kLookAlikes)
        for (char32_t cp = l.first; cp <= l.last; ++cp)
            if (uint32_t* e = Slot(t, cp)) *e = l.entry;
    for (char32_t cp = 0xC0; cp < 0x180; ++cp) {
        const char base = kLatinBases[cp - 0xC0];
        if (base != '.' && base != '?') *Slot(t, cp) = One(static_cast<uint8_t>(base));
    }
    // The code page's own glyphs come first.
    for (int ch = 1; ch < 256; ++ch)
        if (uint32_t* e = Slot(t, kCp437[ch])) *e = One(static_cast<uint8_t>(ch));
    return t;
}
constexpr Tables kTables = MakeTables();

}  // namespace

// Copies with names outside the unnamed namespace; their sizes must match the members of Tables
// for the arrays to be assignable.
const std::array<uint32_t, CP437_CELLS_LOW_END - 0x80> kCp437CellsLow = kTables.low;
const std::array<uint32_t, CP437_CELLS_HIGH_END - CP437_CELLS_HIGH_FIRST> kCp437CellsHigh =
    kTables.high;

uint32_t PackedCp437CellsOf(char32_t cp) {
    if (cp < kLowFirst) return One(static_cast<uint8_t>(cp));
    if (cp < kLowEnd) return kTables.low[cp - kLowFirst];
    if (cp >= kHighFirst && cp < kHighEnd) return kTables.high[cp - kHighFirst];
    if (cp == 0x3000) return Entry(2, false, ' ', ' ');  // the ideographic space
    // The ideographs and syllables first: most characters beyond the tables are those.
    if ((cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7A3)) return kWideCells;
    if (const uint8_t base = BaseOf(cp)) return One(base);
    return Unmapped(cp);
}

Cp437Cells Cp437CellsOf(char32_t cp) {
    return UnpackCp437Cells(PackedCp437CellsOf(cp));
}

const Utf8LeadTable& Utf8LeadTableOf() {
    static const Utf8LeadTable table = [] {
        Utf8LeadTable t{};
        auto put = [&t](uint32_t entry, uint32_t cells, uint8_t length) {
            t.cells[entry] = cells;
            t.length[entry] = length;
        };
        for (uint32_t k = 0; k < UTF8_TWO_BYTE_ENTRIES; ++k) put(k, kCp437CellsLow[k], 2);
        constexpr uint32_t kHeld = CP437_CELLS_HIGH_END - CP437_CELLS_HIGH_FIRST;
        static_assert(CP437_CELLS_HIGH_FIRST == 0x2000 && kHeld <= UTF8_PUNCTUATION_ENTRIES);
        for (uint32_t k = 0; k < kHeld; ++k) put(UTF8_PUNCTUATION_FIRST + k, kCp437CellsHigh[k], 3);
        const uint32_t wide = PackedCp437CellsOf(0x4E00);
        for (uint32_t k = 0x4E00 >> 6 & 0x3F; k < 64; ++k)
            put(UTF8_IDEOGRAPH_LEAD_FIRST + k, wide, 3);
        put(UTF8_WIDE_ENTRY, wide, 3);
        for (Utf8LeadRule& r : t.rule) r = Utf8LeadRule{UTF8_OTHER_ENTRY, 0, 0, 0, 0, 1};
        constexpr uint32_t kTwo = 0xC000, kThree = 0xC0C000;  // the continuations' top bits
        for (uint32_t lead = 0xC2; lead < 0xE0; ++lead)
            t.rule[lead] = Utf8LeadRule{
                static_cast<uint16_t>(((lead & 0x1F) << 6) - 0x80), 0x3F, 8, 0, kTwo, 0x8000};
        t.rule[0xE2] = Utf8LeadRule{UTF8_PUNCTUATION_FIRST, 0xFC0, 2, 0x3F, kThree, 0x808000};
        t.rule[0xE4] = Utf8LeadRule{UTF8_IDEOGRAPH_LEAD_FIRST, 0x3F, 8, 0, kThree, 0x808000};
        for (uint32_t lead = 0xE5; lead < 0xEA; ++lead)
            t.rule[lead] = Utf8LeadRule{UTF8_WIDE_ENTRY, 0, 0, 0, kThree, 0x808000};
        return t;
    }();
    return table;
}

}  // namespace pc
