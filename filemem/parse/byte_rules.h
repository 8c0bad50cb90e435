// What the block parse makes of each byte of a piece, said once: the byte-by-byte parse and the
// chunk paths (cell_parser.cpp) store it, the line count (line_count.cpp) counts it and the
// piece sieve (piece_sieve.cpp) foresees it, all from the table and the step here.
//
// A byte from 0x20 up is its own cell in TEXT_ATTR (read as UTF-8, a byte from 0x80 up begins a
// character, whose cells pc::Utf8CellsAt gives). Below 0x20 each byte has a class, and the
// vector scans find all of them by their three clear top bits. Wherever a block begins, its
// bytes take these cells and no more: a line feed at the very start of the cells ends an empty
// line, and the next line starts at 0 as well.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "filemem/line_ref.h"

enum class ByteClass : uint8_t {
    Ordinary,  // its own glyph in TEXT_ATTR
    Control,   // its own glyph (the PC's symbol for it) in CTRL_ATTR
    Nul,       // '@' in CTRL_ATTR
    Tab,       // the marker in CTRL_ATTR, then blanks up to the next tab stop
    LineFeed,  // no cell: ends the line
    Return,    // no cell, no change
    FormFeed,  // ends the line; a line of its own of one cell 0x0C in CTRL_ATTR
};

constexpr uint8_t BYTE_TAB = 0x09, BYTE_LINE_FEED = 0x0A, BYTE_FORM_FEED = 0x0C, BYTE_RETURN = 0x0D;
constexpr uint8_t FIRST_ORDINARY = 0x20;
constexpr uint8_t SPECIAL_TOP_BITS = 0xE0;  // all clear in a byte below FIRST_ORDINARY
constexpr uint8_t TAB_MARKER = 0x1A;
constexpr uint8_t NUL_GLYPH = 0x40;
constexpr uint32_t TAB_STOP = 8;  // columns

struct ByteRule {
    ByteClass kind;
    uint8_t cells;    // the cells it takes (a tab: its marker; its blanks follow its column)
    uint8_t entries;  // the line starts it records
    uint8_t glyph;    // its first cell
    uint8_t attr;
};

constexpr ByteRule RuleOf(uint8_t b) {
    switch (b) {
        case 0x00:
            return ByteRule{ByteClass::Nul, 1, 0, NUL_GLYPH, CTRL_ATTR};
        case BYTE_TAB:
            return ByteRule{ByteClass::Tab, 1, 0, TAB_MARKER, CTRL_ATTR};
        case BYTE_LINE_FEED:
            return ByteRule{ByteClass::LineFeed, 0, 1, 0, 0};
        case BYTE_RETURN:
            return ByteRule{ByteClass::Return, 0, 0, 0, 0};
        case BYTE_FORM_FEED:
            return ByteRule{ByteClass::FormFeed, 1, 2, BYTE_FORM_FEED, CTRL_ATTR};
        default:
            return b < FIRST_ORDINARY ? ByteRule{ByteClass::Control, 1, 0, b, CTRL_ATTR}
                                      : ByteRule{ByteClass::Ordinary, 1, 0, b, TEXT_ATTR};
    }
}

inline constexpr std::array<ByteRule, 256> kByteRules = [] {
    std::array<ByteRule, 256> t{};
    for (int b = 0; b < 256; ++b) t[b] = RuleOf(static_cast<uint8_t>(b));
    return t;
}();

// The special bytes (below FIRST_ORDINARY) of a class, a bit each.
constexpr uint32_t SpecialBytesOf(ByteClass kind) {
    uint32_t bits = 0;
    for (uint32_t b = 0; b < FIRST_ORDINARY; ++b)
        if (kByteRules[b].kind == kind) bits |= 1u << b;
    return bits;
}
// The bytes whose step has no branch on which of them it is: the tabs and line ends of code.
constexpr uint32_t COMMON_SPECIAL_BYTES = SpecialBytesOf(ByteClass::Tab) |
                                          SpecialBytesOf(ByteClass::LineFeed) |
                                          SpecialBytesOf(ByteClass::Return);

inline void PutCell(uint8_t* at, uint8_t ch, uint8_t attr) {
    at[0] = ch;
    at[1] = attr;
}

// A tab's marker and the blanks that may follow it up to the next stop, stored at once and
// advanced over by as many cells as the tab takes.
inline constexpr std::array<uint8_t, 2 * TAB_STOP> kTabCells = [] {
    std::array<uint8_t, 2 * TAB_STOP> t{};
    for (uint32_t k = 0; k < TAB_STOP; ++k) {
        t[2 * k] = k ? ' ' : TAB_MARKER;
        t[2 * k + 1] = k ? TEXT_ATTR : CTRL_ATTR;
    }
    return t;
}();

// Where a parse stands: the next input byte, the next cell's offset in dat, the entries in the
// tables, and the offset of the current line's first cell (the column is the distance from it).
struct Cursor {
    const uint8_t* in;
    uint32_t i, nl, linestart;
};

// The step of the special byte c (below FIRST_ORDINARY) at at.in: stores its cells and line
// starts and moves at past it. The tables must have room for two entries, and dat for a tab's
// cells at at.i unless kNearEnd (then size is dat's, and what a tab's cells need of dat beyond
// it is cut off). The tab, the line feed and the carriage return are taken without a branch on
// which: a tab's cells are stored whatever the byte, and a line start whatever the byte; what
// the byte is decides only how far the parse moves on. False, with at as it was, for a NUL,
// whose runs the caller stores in bulk, and near the end for a form feed without room for its
// cell and the line after it, which waits for the next block as a line end would.
template <bool kNearEnd = false>
inline bool SpecialStep(uint8_t* dat, uint16_t* fofs, uint32_t c, Cursor& at, uint32_t size = 0) {
    if (COMMON_SPECIAL_BYTES >> c & 1u) {
        const uint32_t lf = 0u - uint32_t{c == BYTE_LINE_FEED};  // all ones or none
        const uint32_t tab = 0u - uint32_t{c == BYTE_TAB};
        const uint32_t d = at.i - at.linestart;
        uint32_t cells = (2 * TAB_STOP - (d & (2 * TAB_STOP - 2))) & tab;  // to the next stop
        if (kNearEnd) {
            const uint32_t room = std::min<uint32_t>(size - at.i, kTabCells.size());
            std::memcpy(dat + at.i, kTabCells.data(), room);
            cells = std::min(cells, room);
        } else {
            std::memcpy(dat + at.i, kTabCells.data(), kTabCells.size());
        }
        fofs[at.nl] = static_cast<uint16_t>(at.i);
        at.nl -= lf;
        at.linestart += d & lf;
        at.i += cells;
        ++at.in;
        return true;
    }
    const ByteRule r = kByteRules[c];
    if (r.kind == ByteClass::Nul || (kNearEnd && r.kind == ByteClass::FormFeed && size - at.i < 4))
        return false;
    PutCell(dat + at.i, r.glyph, r.attr);
    if (r.kind == ByteClass::FormFeed) {
        fofs[at.nl] = static_cast<uint16_t>(at.i);
        fofs[at.nl + 1] = static_cast<uint16_t>(at.i + 2);
        at.nl += 2;
        at.linestart = at.i + 2;
    }
    at.i += 2;
    ++at.in;
    return true;
}
