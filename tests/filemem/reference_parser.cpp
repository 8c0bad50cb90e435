#include "reference_parser.h"

#include <cstddef>

#include "pc/cp437.h"

namespace {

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
                              int wrap, int width, bool utf8) {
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
    while (j < total && i < p.size && lines() < p.maxlines - 1) {
        uint8_t c = j < n ? piece[j] : 0x0A;  // past the piece: the line end of the last line
        uint32_t cells = 0;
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
                p.cell(i + 2 * cells, u.cells.ch[k], u.cells.replaced ? 0x0F : 0x03);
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
                p.out.dat[i + 2 * cells] = ' ';
                ++cells;
            }
        } else if (c == 0x0A) {
            p.out.used = j < n ? j + 1 : n;
            p.addbreak(i);
            col = 0;
        } else if (c == 0x0D) {
            // Takes no cell, at the start of dat too.
        } else if (c == 0x0C) {
            if (i + 2 > p.size - 2) break;  // no room for the line after it: next block
            p.out.used = j + 1;
            p.addbreak(i);
            p.cell(i, 0x0C, 0x0F);
            p.addbreak(i + 2);
            col = 0;
            cells = 1;
            i += 2;
            ++j;
            continue;
        } else if (c < 0x20) {
            p.cell(i, c, 0x0F);
            cells = 1;
        } else {
            p.out.dat[i] = c;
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
