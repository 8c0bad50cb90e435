#include "front/terminal/output.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

#include "front/keys/cp437_text.h"
#include "pc/cp437.h"

namespace front {
namespace {

constexpr int kCols = pc::kTextColumns, kRows = pc::kTextRows;
// The fewest rows the screen is shown in: a terminal of 24 rows (the most common default size)
// leaves out the row the frame can spare, the last one above the split screen (the bottom text
// row over the status line); the top rows, the status line and the panels stay whole.
constexpr int kFewestRows = kRows - 1;

// The frame's row that a terminal of this many rows leaves out, or -1.
int LeftOutRow(int terminalrows, const pc::Frame& frame) {
    return terminalrows < kRows ? frame.sparerow : -1;
}

void AppendNumber(std::string* out, int n) {
    char digits[12];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, n);
    out->append(digits, end);
}

bool IsBlank(uint8_t ch) {
    return ch == 0x00 || ch == 0x20 || ch == 0xFF;
}

// Characters some terminals draw two cells wide (emoji presentations of the PC's symbols);
// after one of them the output position is not trusted.
bool MayBeWide(uint8_t ch) {
    const char32_t cp = pc::kCp437[ch];
    return cp >= 0x2000 && !(cp >= 0x2500 && cp <= 0x259F);
}

struct Writer {
    TerminalScreen* s;
    std::string* out;

    void MoveTo(int row, int col) {
        if (s->outrow == row && s->outcol == col) return;
        *out += "\x1b[";
        AppendNumber(out, row + 1);
        *out += ';';
        AppendNumber(out, col + 1);
        *out += 'H';
        s->outrow = row;
        s->outcol = col;
    }

    void Colour(bool foreground, pc::Rgb c) {
        *out += foreground ? "38;" : "48;";
        if (s->colours == ColourMode::Direct) {
            *out += "2;";
            AppendNumber(out, c.r);
            *out += ';';
            AppendNumber(out, c.g);
            *out += ';';
            AppendNumber(out, c.b);
        } else {
            *out += "5;";
            AppendNumber(out, Palette256(c));
        }
    }

    bool Same(pc::Rgb a, pc::Rgb b) const {
        if (s->colours == ColourMode::Direct) return a == b;
        return Palette256(a) == Palette256(b);
    }

    void SetColours(pc::Rgb fg, pc::Rgb bg) {
        const bool fgchange = !s->sgrknown || !Same(fg, s->sgrfg);
        const bool bgchange = !s->sgrknown || !Same(bg, s->sgrbg);
        if (!fgchange && !bgchange) return;
        *out += "\x1b[";
        if (fgchange) Colour(true, fg);
        if (fgchange && bgchange) *out += ';';
        if (bgchange) Colour(false, bg);
        *out += 'm';
        s->sgrknown = true;
        s->sgrfg = fg;
        s->sgrbg = bg;
    }

    void Spaces(int n) {
        out->append(static_cast<size_t>(n), ' ');
        s->outcol += n;
    }

    void Glyph(uint8_t ch) {
        if (IsBlank(ch)) {
            *out += ' ';
        } else {
            *out += Utf8OfCp437(ch);
        }
        // With autowrap off the position stays in the last column; never rely on it there.
        if (MayBeWide(ch) || s->outcol + 1 >= s->cols) {
            s->outrow = s->outcol = -1;
        } else {
            ++s->outcol;
        }
    }

    void PaintBorder(int ox, int oy, int shownrows) {
        SetColours(s->border, s->border);
        for (int row = 0; row < s->rows; ++row) {
            if (row < oy || row >= oy + shownrows) {
                MoveTo(row, 0);
                Spaces(s->cols);
                continue;
            }
            if (ox > 0) {
                MoveTo(row, 0);
                Spaces(ox);
            }
            if (int right = s->cols - ox - kCols; right > 0) {
                MoveTo(row, ox + kCols);
                Spaces(right);
            }
        }
        s->outrow = s->outcol = -1;
    }
};

void ShowTooSmall(TerminalScreen* s, std::string* out) {
    if (s->toosmallshown) return;
    *out += "\x1b[0m\x1b[?25l\x1b[2J\x1b[H";
    *out += "vexo needs at least 80 x 24; the terminal is ";
    AppendNumber(out, s->cols);
    *out += " x ";
    AppendNumber(out, s->rows);
    *out += '.';
    s->toosmallshown = true;
    s->valid = false;
    s->sgrknown = false;
    s->cursor = CursorShape::Hidden;
    s->outrow = s->outcol = -1;
}

}  // namespace

ColourMode ColourModeFor(const char* colorterm, bool nodirect) {
    if (!nodirect && colorterm &&
        (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0)) {
        return ColourMode::Direct;
    }
    return ColourMode::Palette256;
}

namespace {

uint8_t NearestPaletteEntry(pc::Rgb c) {
    static constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
    auto nearestlevel = [](int v) {
        int best = 0;
        for (int i = 1; i < 6; ++i) {
            if (std::abs(kLevels[i] - v) < std::abs(kLevels[best] - v)) best = i;
        }
        return best;
    };
    auto distance = [&](int r, int g, int b) {
        return (r - c.r) * (r - c.r) + (g - c.g) * (g - c.g) + (b - c.b) * (b - c.b);
    };
    const int ri = nearestlevel(c.r), gi = nearestlevel(c.g), bi = nearestlevel(c.b);
    const int cube = distance(kLevels[ri], kLevels[gi], kLevels[bi]);
    // The gray ramp 232..255 runs 8, 18 ... 238.
    const int mean = (c.r + c.g + c.b) / 3;
    int gray = (mean - 8 + 5) / 10;
    if (gray < 0) gray = 0;
    if (gray > 23) gray = 23;
    const int level = 8 + 10 * gray;
    if (distance(level, level, level) < cube) return static_cast<uint8_t>(232 + gray);
    return static_cast<uint8_t>(16 + 36 * ri + 6 * gi + bi);
}

}  // namespace

uint8_t Palette256(pc::Rgb c) {
    // A screen holds few colours: remember the last ones asked for.
    struct Entry {
        pc::Rgb colour;
        uint8_t index;
        bool known;
    };
    static Entry cache[256];
    Entry& e = cache[(c.r * 7 + c.g * 3 + c.b) & 0xFF];
    if (!e.known || !(e.colour == c)) e = {c, NearestPaletteEntry(c), true};
    return e.index;
}

ShownCell ShownCellOf(const pc::Cell& cell) {
    ShownCell shown{cell.ch, cell.fg, cell.bg};
    // A full block is the foreground colour over the whole cell: a blank in that colour, which
    // every terminal draws without gaps.
    if (shown.ch == 0xDB) shown.bg = shown.fg;
    if (IsBlank(shown.ch) || shown.fg == shown.bg || shown.ch == 0xDB) {
        shown.ch = 0x20;
        shown.fg = shown.bg;
    }
    return shown;
}

CursorShape CursorShapeOf(uint8_t start, uint8_t end) {
    const int s = start & 0x1F, e = end & 0x1F;
    if ((start & 0x20) || e < s) return CursorShape::Hidden;
    return e - s + 1 >= 3 ? CursorShape::Block : CursorShape::Underline;
}

void RenderFrame(TerminalScreen* s, const pc::Frame& frame, std::string* out) {
    if (s->cols < kCols || s->rows < kFewestRows) {
        ShowTooSmall(s, out);
        return;
    }
    const int leftout = LeftOutRow(s->rows, frame);
    if (s->toosmallshown) {
        *out += "\x1b[0m\x1b[2J";
        s->toosmallshown = false;
        s->valid = false;
    }
    // The rows under the one left out move up a row: every cell is drawn again where it goes.
    if (leftout != s->leftout) s->valid = false;
    s->leftout = leftout;
    Writer w{s, out};
    const int shownrows = leftout < 0 ? kRows : kRows - 1;
    const int ox = (s->cols - kCols) / 2, oy = (s->rows - shownrows) / 2;
    // The terminal row of a frame row that is shown.
    auto terminalrow = [&](int row) {
        return oy + (leftout >= 0 && row > leftout ? row - 1 : row);
    };
    const size_t before = out->size();
    if (!s->valid || frame.border != s->border) {
        s->border = frame.border;
        w.PaintBorder(ox, oy, shownrows);
    }
    int cursorrow = -1, cursorcol = -1;
    for (int row = 0; row < kRows; ++row) {
        if (row == leftout) continue;
        for (int col = 0; col < kCols; ++col) {
            const pc::Cell& cell = frame.cells[row][col];
            if (cell.cursor) {
                cursorrow = row;
                cursorcol = col;
            }
            const ShownCell shown = ShownCellOf(cell);
            if (s->valid && shown == s->cells[row][col]) continue;
            w.MoveTo(terminalrow(row), ox + col);
            w.SetColours(shown.fg, shown.bg);
            w.Glyph(shown.ch);
            s->cells[row][col] = shown;
        }
    }
    s->valid = true;
    const bool drew = out->size() != before;
    CursorShape want = CursorShape::Hidden;
    if (cursorrow >= 0) want = CursorShapeOf(frame.cursorstart, frame.cursorend);
    if (want == CursorShape::Hidden) {
        if (s->cursor != CursorShape::Hidden) *out += "\x1b[?25l";
        s->cursor = CursorShape::Hidden;
        return;
    }
    const bool moved = cursorrow != s->cursorrow || cursorcol != s->cursorcol;
    if (!drew && !moved && want == s->cursor) return;
    if (!s->shapeknown || want != s->lastshape) {
        *out += want == CursorShape::Block ? "\x1b[2 q" : "\x1b[4 q";
        s->lastshape = want;
        s->shapeknown = true;
    }
    w.MoveTo(terminalrow(cursorrow), ox + cursorcol);
    if (s->cursor == CursorShape::Hidden) *out += "\x1b[?25h";
    s->cursor = want;
    s->cursorrow = cursorrow;
    s->cursorcol = cursorcol;
}

const char* TakeOverSequence(bool mouse) {
    // Alternate screen, no autowrap, cursor hidden, application keypad (the gray keys report
    // themselves), colours reset, screen cleared; mouse buttons reported (the wheel scrolls) in
    // the SGR form. Terminals keep their own text selection for a drag with Shift held. A
    // paste comes bracketed, so that it is told from typing.
    return mouse
               ? "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b=\x1b[0m\x1b[2J\x1b[?2004h\x1b[?1000h\x1b[?1006h"
               : "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b=\x1b[0m\x1b[2J\x1b[?2004h";
}

const char* RestoreSequence() {
    // CAN first: it ends an escape sequence that a signal may have cut in half.
    return "\x18\x1b[?2004l\x1b[?1006l\x1b[?1000l\x1b[0m\x1b[?7h\x1b>\x1b[0 q\x1b[?25h\x1b[?1049l";
}

}  // namespace front
