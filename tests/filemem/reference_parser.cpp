#include "reference_parser.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <string>
#include <utility>

#include "pc/cp437.h"

namespace {

// ---- Colour escapes, the plain way: the parameters cut into numbers first, then read --------

struct Colours {
    int fg = -1, bg = -1;  // VGA colours, -1 the default (cyan text on black)
    bool bold = false, underline = false, reverse = false;
};

uint8_t AttrOf(const Colours& c) {
    int fg = c.fg < 0 ? 3 : c.fg;
    if (c.underline && c.fg < 0) fg = 0x0E;
    if (c.bold) fg |= 8;
    int bg = c.bg < 0 ? 0 : c.bg;
    if (c.reverse) std::swap(fg, bg);
    if (fg == 6) fg = 14;  // the pulsing brown is never shown
    if (bg == 6) bg = 14;
    return static_cast<uint8_t>(bg << 4 | fg);
}

int Nearest(long r, long g, long b) {
    static const long rgb[16][3] = {{0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
                                    {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
                                    {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
                                    {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};
    int best = 0;
    long bestd = -1;
    for (int c = 0; c < 16; ++c) {
        if (c == 6) continue;
        const long d = (r - rgb[c][0]) * (r - rgb[c][0]) + (g - rgb[c][1]) * (g - rgb[c][1]) +
                       (b - rgb[c][2]) * (b - rgb[c][2]);
        if (bestd < 0 || d < bestd) {
            bestd = d;
            best = c;
        }
    }
    return best;
}

constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int Palette(long k) {
    if (k < 8) return kAnsi[k] == 6 ? 14 : kAnsi[k];
    if (k < 16) return kAnsi[k - 8] + 8;
    if (k < 232) {
        const long level[6] = {0, 95, 135, 175, 215, 255};
        return Nearest(level[(k - 16) / 36], level[(k - 16) / 6 % 6], level[(k - 16) % 6]);
    }
    const long grey = 8 + 10 * (k - 232);
    return Nearest(grey, grey, grey);
}

void Plain(Colours& c, long v) {
    if (v == 0) {
        c = Colours{};
    } else if (v == 1 || v == 22) {
        c.bold = v == 1;
    } else if (v == 4 || v == 24) {
        c.underline = v == 4;
    } else if (v == 7 || v == 27) {
        c.reverse = v == 7;
    } else if (v == 39 || v == 49) {
        (v == 39 ? c.fg : c.bg) = -1;
    } else if ((v >= 30 && v <= 37) || (v >= 40 && v <= 47)) {
        (v < 40 ? c.fg : c.bg) = kAnsi[v % 10];
    } else if ((v >= 90 && v <= 97) || (v >= 100 && v <= 107)) {
        (v < 100 ? c.fg : c.bg) = kAnsi[v % 10] + 8;
    }
}

// The bytes of the SGR sequence at piece[j] (ESC), or 0 when there is none.
uint32_t ReadColours(const std::vector<uint8_t>& piece, uint32_t j, uint32_t n, Colours& c) {
    if (j + 2 >= n || piece[j + 1] != '[') return 0;
    uint32_t end = j + 2;
    std::string text;
    while (end < n && (std::isdigit(piece[end]) || piece[end] == ';' || piece[end] == ':'))
        text += static_cast<char>(piece[end++]);
    if (end >= n || piece[end] != 'm') return 0;
    // Parameters, each a list of numbers, at most six of them, each at most 65535.
    std::vector<std::vector<long>> params;
    std::vector<long> cur{0};
    bool digits = false;
    for (char ch : text + ";") {
        if (ch == ';' || ch == ':') {
            if (ch == ';') {
                if (!digits && cur.size() == 1) cur.clear();
                params.push_back(cur);
                cur = {0};
                digits = false;
            } else {
                cur.push_back(0);
            }
        } else {
            digits = true;
            if (cur.size() <= 6) cur.back() = std::min(65535L, cur.back() * 10 + (ch - '0'));
        }
    }
    for (auto& p : params)
        if (p.size() > 7) p.resize(7);
    auto colour = [&](bool background, int v) { (background ? c.bg : c.fg) = v; };
    for (size_t k = 0; k < params.size(); ++k) {
        const std::vector<long>& p = params[k];
        if (p.size() > 1) {
            if (p[0] == 38 || p[0] == 48) {
                const bool bgd = p[0] == 48;
                if (p.size() >= 3 && p[1] == 5 && p[2] <= 255) colour(bgd, Palette(p[2]));
                if (p.size() >= 5 && p[1] == 2) {
                    const size_t f = p.size() >= 6 ? 3 : 2;
                    if (p[f] <= 255 && p[f + 1] <= 255 && p[f + 2] <= 255)
                        colour(bgd, Nearest(p[f], p[f + 1], p[f + 2]));
                }
            } else if (p[0] == 4) {
                c.underline = p[1] != 0;
            } else {
                Plain(c, p[0]);
            }
            continue;
        }
        const long v = p.empty() ? 0 : p[0];
        if (v != 38 && v != 48) {
            Plain(c, v);
            continue;
        }
        // 38;5;n and 38;2;r;g;b: the parameters after it, while each is a single number.
        auto single = [&](size_t q) { return q < params.size() && params[q].size() <= 1; };
        auto value = [&](size_t q) { return params[q].empty() ? 0L : params[q][0]; };
        if (!single(k + 1)) continue;
        const long kind = value(++k);
        if (kind == 5 && single(k + 1)) {
            const long idx = value(++k);
            if (idx <= 255) colour(v == 48, Palette(idx));
        } else if (kind == 2) {
            long rgb[3];
            int got = 0;
            while (got < 3 && single(k + 1)) rgb[got++] = value(++k);
            if (got == 3 && rgb[0] <= 255 && rgb[1] <= 255 && rgb[2] <= 255)
                colour(v == 48, Nearest(rgb[0], rgb[1], rgb[2]));
        }
    }
    return end + 1 - j;
}

struct Parse {
    uint32_t size, maxlines;
    ReferenceBlock out;

    void addbreak(uint32_t offset) {
        auto& fofs = out.fofs;
        auto& zlen = out.zlen;
        if (offset > size - 2) return;
        if (fofs.size() >= maxlines) throw "too many lines";
        if (fofs.empty()) {
            fofs.push_back(0);
            zlen.push_back(0);
            return;
        }
        if (offset >= fofs.back()) {
            zlen.back() = static_cast<uint16_t>(offset - fofs.back());
            fofs.push_back(static_cast<uint16_t>(offset));
            zlen.push_back(0);
            return;
        }
        size_t k = 0;
        while (k + 1 < fofs.size() && fofs[k + 1] <= offset) ++k;
        uint32_t end = fofs[k] + zlen[k];
        fofs.insert(fofs.begin() + static_cast<long>(k) + 1, static_cast<uint16_t>(offset));
        zlen.insert(zlen.begin() + static_cast<long>(k) + 1, static_cast<uint16_t>(end - offset));
        zlen[k] = static_cast<uint16_t>(offset - fofs[k]);
    }

    void cell(uint32_t i, uint8_t ch, uint8_t attr) {
        out.dat[i] = ch;
        out.dat[i + 1] = attr;
    }
};

}  // namespace

ReferenceBlock ReferenceParse(uint16_t rawsize, const std::vector<uint8_t>& piece, bool last,
                              int wrap, int width, bool utf8, bool escapes) {
    Parse p;
    p.size = rawsize & ~1u;
    p.maxlines = p.size / 64;
    uint32_t n = static_cast<uint32_t>(piece.size());
    if (n == 0) return p.out;
    bool endline = false;
    if (!last) {
        for (uint32_t q = n; q-- > 0;) {
            if (piece[q] == 0x0A) {
                n = q + 1;
                break;
            }
        }
    } else {
        endline = piece[n - 1] != 0x0A;
    }
    p.addbreak(0);
    p.out.dat.assign(p.size, 0x03);
    const uint32_t total = n + (endline ? 1 : 0);
    uint32_t i = 0, j = 0, col = 0;
    auto lines = [&] { return static_cast<uint32_t>(p.out.fofs.size()); };
    Colours colours;
    uint8_t attr = 0x03;
    // The character a backspace may strike over: its bytes, its first cell, how it is struck.
    bool struck = false, sbold = false, sunder = false;
    uint32_t sat = 0, slen = 0, scell = 0;
    auto charLength = [&](uint32_t at) -> uint32_t {
        if (!utf8 || piece[at] < 0x80) return 1;
        return pc::Utf8CellsAt(&piece[at], n - at).length;
    };
    while (j < total && i < p.size && lines() < p.maxlines - 1) {
        uint8_t c = j < n ? piece[j] : 0x0A;  // past the piece: the line end of the last line
        uint32_t cells = 0;
        const bool wasstruck = struck;
        struck = false;
        if (escapes && c == 0x1B && j < n) {
            Colours next = colours;
            if (const uint32_t k = ReadColours(piece, j, n, next)) {
                colours = next;
                attr = AttrOf(colours);
                j += k;
                continue;
            }
        }
        if (escapes && c == 0x08 && j < n && wasstruck && j + 1 < n && piece[j + 1] >= 0x20) {
            const uint32_t b = j + 1, blen = charLength(b);
            const std::vector<uint8_t> before(piece.begin() + sat, piece.begin() + sat + slen);
            const std::vector<uint8_t> after(piece.begin() + b, piece.begin() + b + blen);
            const bool bold = blen > 0 && before == after;
            const bool under = blen > 0 && !bold &&
                               ((slen == 1 && piece[sat] == '_') || (blen == 1 && piece[b] == '_'));
            if (bold || under) {
                sbold = sbold || bold;
                sunder = sunder || under;
                if (!(blen == 1 && piece[b] == '_')) {
                    sat = b;
                    slen = blen;
                }
                Colours shown = colours;
                shown.bold = shown.bold || sbold;
                shown.underline = shown.underline || sunder;
                pc::Cp437Cells cc{1, false, {piece[sat], 0, 0}};
                if (utf8 && piece[sat] >= 0x80) cc = pc::Utf8CellsAt(&piece[sat], n - sat).cells;
                for (uint32_t q = scell; q < i; ++q) p.out.dat[q] = 0x03;  // what it replaces
                uint32_t k = 0;
                for (; k < cc.count && scell + 2 * k < p.size; ++k)
                    p.cell(scell + 2 * k, cc.ch[k], cc.replaced ? 0x0F : AttrOf(shown));
                col -= (i - scell) / 2;
                i = scell + 2 * k;
                col += k;
                j = b + blen;
                struck = true;
                continue;
            }
        }
        if (escapes && c >= 0x20 && j < n) {
            const uint32_t len = charLength(j);
            if (len > 0) {
                struck = true;
                sat = j;
                slen = len;
                scell = i;
                sbold = sunder = false;
            }
        }
        if (utf8 && c >= 0x80) {
            pc::Utf8Cells u = pc::Utf8CellsAt(&piece[j], n - j);
            if (u.length == 0) {
                // Cut short: the next block takes the whole character, unless the file ends
                // here or nothing comes before it.
                if (!endline && j > 0) break;
                u = pc::Utf8Cells{1, pc::Cp437Cells{1, false, {c, 0, 0}}};
            }
            // As many of its cells as dat has room for.
            for (uint32_t k = 0; k < u.cells.count && i + 2 * cells < p.size; ++k, ++cells)
                p.cell(i + 2 * cells, u.cells.ch[k], u.cells.replaced ? 0x0F : attr);
            j += u.length;
            i += 2 * cells;
            col += cells;
            continue;
        }
        if (c == 0x00) {
            p.cell(i, 0x40, 0x0F);
            cells = 1;
        } else if (c == 0x09) {
            uint32_t want = 8 - col % 8;
            p.cell(i, 0x1A, 0x0F);
            cells = 1;
            while (cells < want && i + 2 * cells < p.size) {
                p.cell(i + 2 * cells, ' ', attr);
                ++cells;
            }
        } else if (c == 0x0A) {
            p.out.used = j < n ? j + 1 : n;
            p.addbreak(i);
            col = 0;
            colours = Colours{};
            attr = 0x03;
        } else if (c == 0x0D) {
            // Takes no cell, at the start of dat too.
        } else if (c == 0x0C) {
            if (i + 2 > p.size - 2) break;  // no room for the line after it: next block
            p.out.used = j + 1;
            p.addbreak(i);
            p.cell(i, 0x0C, 0x0F);
            p.addbreak(i + 2);
            col = 0;
            colours = Colours{};
            attr = 0x03;
            cells = 1;
            i += 2;
            ++j;
            continue;
        } else if (c < 0x20) {
            p.cell(i, c, 0x0F);
            cells = 1;
        } else {
            p.cell(i, c, attr);
            cells = 1;
        }
        ++j;
        i += 2 * cells;
        col += cells;
    }
    if (lines() > 1) {
        p.out.fofs.pop_back();
        p.out.zlen.pop_back();
    } else {
        p.out.zlen[0] = static_cast<uint16_t>(i);
        p.out.used = j;
    }
    if (wrap == 0 || width < 1) return p.out;
    // Each line cut into pieces of at most width cells, at column width or (word wrap) before
    // the last blank or tab marker within it. The first line whose pieces the table cannot all
    // hold ends the block: it and the lines after it begin the next one.
    const uint32_t w = static_cast<uint32_t>(width);
    const std::vector<uint16_t> fofs = p.out.fofs, zlen = p.out.zlen;
    std::vector<uint16_t> rowfofs, rowzlen;
    for (size_t k = 0; k < fofs.size(); ++k) {
        std::vector<uint16_t> starts, lens;
        uint32_t start = fofs[k], len = zlen[k];
        while (len > 2 * w) {
            uint32_t cut = w;
            if (wrap == 2) {
                for (uint32_t c = w; c >= 1; --c) {
                    const uint8_t ch = p.out.dat[start + 2 * c];
                    if (ch == ' ' || ch == 0x1A) {
                        cut = c;
                        break;
                    }
                }
            }
            starts.push_back(static_cast<uint16_t>(start));
            lens.push_back(static_cast<uint16_t>(2 * cut));
            start += 2 * cut;
            len -= 2 * cut;
        }
        starts.push_back(static_cast<uint16_t>(start));
        lens.push_back(static_cast<uint16_t>(len));
        if (rowfofs.size() + starts.size() > p.maxlines) {
            if (k == 0) {
                // A first line too long for the table: cut as far as it goes, the rest one line.
                starts.resize(p.maxlines);
                lens.resize(p.maxlines);
                lens.back() = static_cast<uint16_t>(fofs[0] + zlen[0] - starts.back());
            } else {
                // The block ends before line k: where it begins in the piece.
                uint32_t line = 0, at = 0;
                for (uint32_t q = 0; q < n && line < k; ++q) {
                    if (piece[q] == 0x0A) {
                        ++line;
                        at = q + 1;
                    } else if (piece[q] == 0x0C) {
                        at = q;
                        if (++line == k) break;
                        ++line;
                        at = q + 1;
                    }
                }
                p.out.used = at;
                break;
            }
        }
        rowfofs.insert(rowfofs.end(), starts.begin(), starts.end());
        rowzlen.insert(rowzlen.end(), lens.begin(), lens.end());
    }
    p.out.fofs = rowfofs;
    p.out.zlen = rowzlen;
    return p.out;
}
