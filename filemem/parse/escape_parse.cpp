#include "filemem/parse/escape_parse.h"

#include <algorithm>
#include <cstring>

#include "filemem/parse/byte_rules.h"
#include "filemem/parse/cpu_features.h"
#include "filemem/parse/overstrike.h"
#include "filemem/parse/sgr_colours.h"
#include "pc/pc.h"

namespace {

constexpr uint8_t ESC = 0x1B, BS = 0x08;

// The character last shown, which a backspace may strike over.
struct Struck {
    bool valid;
    uint32_t at, len;  // its bytes in the piece
    uint32_t cell;     // its first cell's offset in dat
    bool bold, underline;
};

// One character's cells: those of a byte read as code page 437, or of a UTF-8 character.
struct Character {
    uint32_t len;  // bytes; 0 when the end of the piece cuts it short
    pc::Cp437Cells cells;
};

Character CharacterAt(const uint8_t* in, uint32_t rest, bool utf8) {
    if (!utf8 || in[0] < 0x80) return Character{1, pc::Cp437Cells{1, false, {in[0], 0, 0}}};
    const pc::Utf8Cells u = pc::Utf8CellsAt(in, rest);
    return Character{u.length, u.cells};
}

struct EscapeParse {
    TBlock* b;
    const uint8_t* buf;
    uint32_t n, size, linecap;
    bool utf8, endline;
    uint32_t i = 0, j = 0, nl = 1, linestart = 0;
    uint32_t reach = 0;  // past the last cell written
    SgrState sgr = SGR_RESET;
    Struck prev{};

    void Cell(uint32_t at, uint8_t ch, uint8_t attr) {
        PutCell(b->dat + at, ch, attr);
        reach = std::max(reach, at + 2);
    }
    void LineStart(uint32_t offset) {
        b->fofs[nl++] = static_cast<uint16_t>(offset);
        linestart = offset;
    }
    // The cells of c at offset at, as many as dat has room for; their count.
    uint32_t PutCharacter(uint32_t at, const Character& c, uint8_t attr) {
        const uint32_t cells = std::min<uint32_t>(c.cells.count, (size - at) / 2);
        for (uint32_t t = 0; t < cells; ++t)
            Cell(at + 2 * t, c.cells.ch[t], c.cells.replaced ? CTRL_ATTR : attr);
        return cells;
    }
    uint8_t StruckAttr() const {
        SgrState s = sgr;
        s.bold = s.bold || prev.bold;
        s.underline = s.underline || prev.underline;
        return SgrAttr(s);
    }

    // The backspace at j strikes the character before it with the one after it: true when it
    // did, and j is past that character.
    bool Overstruck() {
        if (!prev.valid || j + 1 >= n) return false;
        const uint32_t next = j + 1;
        const uint8_t first = buf[next];
        if (first < 0x20) return false;
        const Character c = CharacterAt(buf + next, n - next, utf8);
        if (c.len == 0) return false;
        const Overstrike kind = OverstrikeOf(buf + prev.at, prev.len, buf + next, c.len);
        if (kind == Overstrike::None) return false;
        if (kind == Overstrike::Bold) prev.bold = true;
        if (kind == Overstrike::Underline) prev.underline = true;
        // _ BS c shows c in the place of the underscore; c BS _ keeps c.
        const bool shownafter = !(c.len == 1 && first == '_');
        if (shownafter) {
            prev.at = next;
            prev.len = c.len;
        }
        const Character shown = CharacterAt(buf + prev.at, n - prev.at, utf8);
        i = prev.cell + 2 * PutCharacter(prev.cell, shown, StruckAttr());
        j = next + c.len;
        return true;
    }

    // One step: the byte at j and what belongs to it. False when the parse must stop before it.
    bool Step() {
        const uint8_t c = buf[j];
        const uint32_t col = (i - linestart) / 2;
        const bool wasprev = prev.valid;
        prev.valid = false;
        if (c >= 0x20 && (c < 0x80 || !utf8)) {
            // A run of bytes that are a cell each, in the colour that stands.
            const uint8_t attr = SgrAttr(sgr);
            const uint32_t room = (size - i) / 2;
            uint32_t k = 0;
            while (k < room && j + k < n && buf[j + k] >= 0x20 && (buf[j + k] < 0x80 || !utf8)) {
                b->dat[i + 2 * k] = buf[j + k];
                b->dat[i + 2 * k + 1] = attr;
                ++k;
            }
            prev = Struck{true, j + k - 1, 1, i + 2 * (k - 1), false, false};
            i += 2 * k;
            j += k;
            reach = std::max(reach, i);
            return true;
        }
        if (c >= 0x20) {
            Character ch = CharacterAt(buf + j, n - j, utf8);
            if (ch.len == 0) {
                // As the plain parse: the character waits for the next block unless the file
                // ends here or nothing comes before it.
                if (!endline && j != 0) return false;
                ch = Character{1, pc::Cp437Cells{1, false, {c, 0, 0}}};
            }
            prev = Struck{true, j, ch.len, i, false, false};
            i += 2 * PutCharacter(i, ch, SgrAttr(sgr));
            j += ch.len;
            return true;
        }
        // The pager's two bytes first; then every special byte as the table says.
        if (c == ESC) {
            if (const uint32_t k = ReadSgr(buf + j, n - j, &sgr)) {
                j += k;
                return true;
            }
        } else if (c == BS) {
            prev.valid = wasprev;
            if (Overstruck()) return true;
            prev.valid = false;
        }
        const ByteRule r = kByteRules[c];
        switch (r.kind) {
            case ByteClass::Tab: {
                const uint32_t cells =
                    std::min<uint32_t>(TAB_STOP - col % TAB_STOP, (size - i) / 2);
                const uint8_t attr = SgrAttr(sgr);
                for (uint32_t t = 0; t < cells; ++t)
                    Cell(i + 2 * t, t ? ' ' : r.glyph, t ? attr : r.attr);
                i += 2 * cells;
                break;
            }
            case ByteClass::LineFeed:
                LineStart(i);
                sgr = SGR_RESET;
                break;
            case ByteClass::Return:
                break;
            case ByteClass::FormFeed:
                if (size - i < 4) return false;  // no room for it and the line after it
                LineStart(i);
                Cell(i, r.glyph, r.attr);
                i += 2;
                LineStart(i);
                sgr = SGR_RESET;
                break;
            default:  // NUL and the other control bytes: one cell in the control colour
                Cell(i, r.glyph, r.attr);
                i += 2;
                break;
        }
        ++j;
        return true;
    }
};

// Offset just past the last line end (line feed or form feed) in buf[0, end).
uint32_t PastLastLineEnd(const uint8_t* buf, uint32_t end) {
    for (uint32_t k = end; k-- > 0;)
        if (buf[k] == BYTE_LINE_FEED || buf[k] == BYTE_FORM_FEED) return k + 1;
    return 0;
}

}  // namespace

namespace {

// One pass without a branch a byte, which the compiler makes a vector loop of.
inline bool AnyEscape(const uint8_t* buf, size_t n) {
    uint8_t any = 0;
    for (size_t j = 0; j < n; ++j) any |= static_cast<uint8_t>((buf[j] == ESC) | (buf[j] == BS));
    return any != 0;
}

#ifdef VEXO_X86
__attribute__((target("avx2"))) bool AnyEscapeAvx2(const uint8_t* buf, size_t n) {
    return AnyEscape(buf, n);
}
#endif

}  // namespace

bool HoldsEscapes(const uint8_t* buf, size_t n) {
#ifdef VEXO_X86
    if (HasAvx2()) return AnyEscapeAvx2(buf, n);
#endif
    return AnyEscape(buf, n);
}

void ParseEscapedCells(TBlock* b, const uint8_t* buf, uint32_t n, bool endline, bool utf8,
                       bool cut) {
    if (cut) {
        // A middle piece ends at its last line feed; one without any is a line longer than the
        // piece, which ends where the piece or the cells end.
        if (const void* lf = memrchr(buf, BYTE_LINE_FEED, n))
            n = static_cast<uint32_t>(static_cast<const uint8_t*>(lf) - buf) + 1;
    }
    EscapeParse p{b, buf, n, b->size, b->maxlines - 1u, utf8, endline};
    while (p.j < n && p.i < p.size && p.nl < p.linecap)
        if (!p.Step()) break;
    uint32_t used = PastLastLineEnd(buf, p.j);
    if (endline && p.j == n && p.i < p.size && p.nl < p.linecap) {
        used = n;  // the end of the piece ends the last line
        p.LineStart(p.i);
    }
    for (uint32_t k = 0; k + 1 < p.nl; ++k)
        b->zlen[k] = static_cast<uint16_t>(b->fofs[k + 1] - b->fofs[k]);
    if (p.nl > 1) {
        --p.nl;  // the start of a line this piece did not complete
    } else {
        b->zlen[0] = static_cast<uint16_t>(p.i);
        used = p.j;
    }
    // Beyond the last cell, dat holds the fill byte, as the plain parse leaves it.
    const uint32_t filled = std::max(p.reach, uint32_t{b->dirty});
    if (filled > p.i) std::memset(b->dat + p.i, TEXT_ATTR, filled - p.i);
    b->dirty = static_cast<uint16_t>(p.i);
    b->nlines = static_cast<uint16_t>(p.nl);
    b->used = static_cast<uint16_t>(used);
}
