// A small terminal for the tests: it applies the sequences the terminal display sends (cursor
// position, colours, erase, cursor visibility and shape, UTF-8 text without autowrap) to a grid,
// and fails the test on any sequence it does not know.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "front/keys/cp437_text.h"
#include "pc/machine.h"

// Turns a byte string into the picture a terminal would show, so that a test can look at cells,
// cursor and bells afterwards. Feed splits the bytes into text and escape sequences and hands text
// to Put and colours to Sgr, with one cursor and one pen shared between them. That state lasts
// from one Feed to the next, but the parser's own does not: a sequence or a UTF-8 character must
// arrive whole in one call. A failed ASSERT leaves just the function it is in, so Feed goes on
// after a failure in Put or Sgr.
struct VtCell {
    char32_t ch = U' ';
    pc::Rgb fg{}, bg{};
    int fg256 = -1, bg256 = -1;  // palette entries when set by 38;5 / 48;5
};

// Rows and columns count from 0 here and from 1 in the sequences. The cells lie row by row: with
// 80 columns, row 2, column 5 is index 165.
struct VtScreen {
    int cols, rows;
    std::vector<VtCell> cells;
    int row = 0, col = 0;
    pc::Rgb fg{255, 255, 255}, bg{};
    int fg256 = -1, bg256 = -1;
    bool cursorvisible = true;
    int cursorshape = 0;  // DECSCUSR parameter
    int bells = 0;

    VtScreen(int c, int r) : cols(c), rows(r), cells(static_cast<size_t>(c) * r) {}

    VtCell& At(int r, int c) { return cells[static_cast<size_t>(r) * cols + c]; }

    void Put(char32_t ch) {
        ASSERT_TRUE(row >= 0 && row < rows && col >= 0 && col < cols)
            << "text outside the screen at " << row << "," << col;
        At(row, col) = {ch, fg, bg, fg256, bg256};
        if (col < cols - 1) ++col;  // no autowrap: the last column is overwritten
    }

    void Sgr(const std::vector<int>& p) {
        if (p.empty()) {
            fg = {255, 255, 255}, bg = {}, fg256 = bg256 = -1;
            return;
        }
        for (size_t i = 0; i < p.size(); ++i) {
            if (p[i] == 0) {
                fg = {255, 255, 255}, bg = {}, fg256 = bg256 = -1;
            } else if ((p[i] == 38 || p[i] == 48) && i + 1 < p.size() && p[i + 1] == 2) {
                ASSERT_LT(i + 4, p.size());
                pc::Rgb c{static_cast<uint8_t>(p[i + 2]), static_cast<uint8_t>(p[i + 3]),
                          static_cast<uint8_t>(p[i + 4])};
                (p[i] == 38 ? fg : bg) = c;
                (p[i] == 38 ? fg256 : bg256) = -1;
                // With the loop's own ++i this passes all five numbers, so the parts of
                // 38;2;10;20;30 are not read again as codes.
                i += 4;
            } else if ((p[i] == 38 || p[i] == 48) && i + 1 < p.size() && p[i + 1] == 5) {
                // fg or bg keeps its old RGB value here, so a palette colour shows only in fg256
                // or bg256; the RGB counts only while those are -1.
                ASSERT_LT(i + 2, p.size());
                (p[i] == 38 ? fg256 : bg256) = p[i + 2];
                i += 2;
            } else {
                FAIL() << "unknown SGR " << p[i];
            }
        }
    }

    void Feed(const std::string& bytes) {
        size_t i = 0;
        while (i < bytes.size()) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            if (b == 0x07) {
                ++bells;
                ++i;
            } else if (b == 0x18) {
                ++i;
            } else if (b == 0x1B) {
                ASSERT_LT(i + 1, bytes.size());
                const char kind = bytes[i + 1];
                if (kind == '=' || kind == '>') {
                    i += 2;
                    continue;
                }
                ASSERT_EQ(kind, '[') << "unknown escape at " << i;
                size_t j = i + 2;
                bool priv = false;
                if (j < bytes.size() && bytes[j] == '?') {
                    priv = true;
                    ++j;
                }
                std::vector<int> params;
                // -1 means no digit seen yet. ESC[;5H gives {0, 5}, while a trailing empty
                // parameter, as in ESC[5;H, is dropped and gives {5}.
                int n = -1;
                while (j < bytes.size() &&
                       (std::isdigit(static_cast<unsigned char>(bytes[j])) || bytes[j] == ';')) {
                    if (bytes[j] == ';') {
                        params.push_back(n < 0 ? 0 : n);
                        n = -1;
                    } else {
                        n = (n < 0 ? 0 : n * 10) + (bytes[j] - '0');
                    }
                    ++j;
                }
                if (n >= 0) params.push_back(n);
                bool space = false;
                if (j < bytes.size() && bytes[j] == ' ') {
                    space = true;
                    ++j;
                }
                ASSERT_LT(j, bytes.size()) << "cut-off sequence";
                const char final = bytes[j];
                i = j + 1;
                if (space && final == 'q') {
                    cursorshape = params.empty() ? 0 : params[0];
                } else if (priv && (final == 'h' || final == 'l')) {
                    for (int p : params) {
                        if (p == 25) cursorvisible = final == 'h';
                    }
                } else if (final == 'H') {
                    // A missing or zero parameter counts as 1: ESC[5;10H gives row 4, column 9,
                    // and ESC[H gives 0, 0. A position beyond the screen is caught only when Put
                    // next writes there.
                    row = (params.size() > 0 && params[0] > 0 ? params[0] : 1) - 1;
                    col = (params.size() > 1 && params[1] > 0 ? params[1] : 1) - 1;
                } else if (final == 'J') {
                    // The bare ESC[J has an empty list and fails. The blanks take the current
                    // colours, and the cursor stays where it is.
                    ASSERT_EQ(params, std::vector<int>{2});
                    for (VtCell& c : cells) c = {U' ', fg, bg, fg256, bg256};
                } else if (final == 'm') {
                    Sgr(params);
                } else {
                    FAIL() << "unknown sequence ending in " << final;
                }
            } else {
                size_t pos = i;
                auto cp = front::DecodeUtf8(bytes, &pos);
                ASSERT_TRUE(cp.has_value()) << "bad UTF-8 at " << i;
                // Line feed and carriage return fail here too, so lines have to be placed with
                // cursor positions.
                ASSERT_GE(*cp, 0x20u) << "control character " << int(*cp);
                Put(*cp);
                i = pos;
            }
        }
    }
};
