// The texts the benchmarks parse and view, made the same way every time. bench/run writes them
// as files into $VEXO_BENCH_DIR (see bench_file_memory --make-files); a benchmark run on its
// own makes what it needs in memory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

namespace bench {

// Prose: words and blanks in lines of 20 to 100 characters.
inline std::string OrdinaryText(size_t bytes) {
    static const char* words[] = {"the",   "viewer", "scrolls",   "smoothly", "through", "a",
                                  "file",  "of",     "plain",     "text",     "with",    "its",
                                  "lines", "and",    "Tabulator", "pages",    "while",   "one",
                                  "reads", "on",     "DOS",       "screens",  "colour",  "is"};
    std::mt19937 rng(1);
    std::string text;
    text.reserve(bytes + 128);
    while (text.size() < bytes) {
        size_t width = 20 + rng() % 81, start = text.size();
        while (text.size() - start < width) {
            text += words[rng() % (sizeof words / sizeof *words)];
            text += ' ';
        }
        text.back() = '\n';
    }
    text.resize(bytes);
    return text;
}

// What git and man send a pager: git log's coloured commit lines and diff lines, and a man
// page's bold and underlined words made by overstriking.
inline std::string PagerText(size_t bytes) {
    static const char* lines[] = {
        "\x1B[33mcommit 1f41a6b0c2d5e8f7a9b3c4d5e6f708192a3b4c5d\x1B[m\n",
        "Author: A. Developer <dev@example.org>\n",
        "\x1B[1mdiff --git a/filemem/text_block.cpp b/filemem/text_block.cpp\x1B[m\n",
        "\x1B[36m@@ -12,7 +12,9 @@\x1B[m void FillBlock(TBlock* b, uint32_t blockno)\n",
        "\x1B[31m-    ParseCells(b, buf, n, endline, scan, utf8, !last);\x1B[m\n",
        "\x1B[32m+    if (escapes && HoldsEscapes(buf, n))\x1B[m\n",
        "     the context line of a diff, as it is, without colours at all\n",
        "N\bNA\bAM\bME\bE\n",
        "       vexo \b- special FX text file viewer on a virtual \bV_\bG_\bA\n",
        "       \bB\bBo\bol\bld\bd and _\bu_\bn_\bd_\be_\br_\bl_\bi_\bn_\be_\bd words in a line of "
        "man\n",
    };
    std::mt19937 rng(3);
    std::string text;
    text.reserve(bytes + 128);
    while (text.size() < bytes) text += lines[rng() % (sizeof lines / sizeof *lines)];
    text.resize(bytes);
    return text;
}

// Source code: short lines indented by a tab per level, a tab before the odd trailing
// comment, empty lines between blocks. With short statements about 13 bytes and 2.3 tabs a
// line (an extreme); with ordinary ones about 24 bytes and 2.3 tabs, still denser than most
// real code (C headers run to 33 bytes and one tab a line).
inline std::string TabDenseText(size_t bytes, bool shortstatements = false) {
    static const char* terse[] = {"i++;",        "x = f(a, b);",
                                  "return 0;",   "if (p) {",
                                  "}",           "for (k = 0; k < n; ++k)",
                                  "s += t[k];",  "else",
                                  "break;",      "*q++ = c;",
                                  "y = x >> 3;", "call(p, q);"};
    static const char* usual[] = {"count += width;",
                                  "x = scale(a, b);",
                                  "return total;",
                                  "if (next != end) {",
                                  "}",
                                  "for (k = 0; k < n; ++k)",
                                  "sum += table[k];",
                                  "} else {",
                                  "state = READY;",
                                  "*out++ = cell;",
                                  "y = (x >> 3) & mask;",
                                  "flush(buffer, n);"};
    const char** statements = shortstatements ? terse : usual;
    std::mt19937 rng(2);
    std::string text;
    text.reserve(bytes + 128);
    int depth = 2;
    while (text.size() < bytes) {
        if (rng() % 10 == 0) {
            text += '\n';
            continue;
        }
        depth += static_cast<int>(rng() % 3) - 1;
        depth = depth < 0 ? 0 : depth > 4 ? 4 : depth;
        text.append(static_cast<size_t>(depth), '\t');
        text += statements[rng() % 12];
        if (rng() % 5 == 0) text += "\t/* note */";
        text += '\n';
    }
    text.resize(bytes);
    return text;
}

// Prose in UTF-8 as a Linux system has it, from the words given: lines of 20 to 100 characters.
inline std::string Utf8Words(size_t bytes, const char* const* words, size_t count, unsigned seed) {
    std::mt19937 rng(seed);
    std::string text;
    text.reserve(bytes + 128);
    while (text.size() < bytes) {
        size_t width = 20 + rng() % 81, start = text.size();
        while (text.size() - start < width) {
            text += words[rng() % count];
            text += ' ';
        }
        text.back() = '\n';
    }
    // Cut at a line end, so that no character is cut in two.
    text.resize(text.rfind('\n', bytes - 1) + 1);
    return text;
}

// Mostly ASCII, with accented names, typographic quotes and dashes, and now and then a
// character of no Western script: about one character beyond ASCII in 50 bytes, more than a
// Debian changelog has.
inline std::string Utf8Text(size_t bytes) {
    static const char* words[] = {
        "the",      "viewer",  "scrolls", "smoothly",    "through",   "a",
        "file",     "of",      "plain",   "Andr\u00e9s", "text",      "with",
        "its",      "lines",   "and",     "pages",       "caf\u00e9", "while",
        "one",      "reads",   "on",      "DOS",         "screens",   "\u201cquoted\u201d",
        "colour",   "is",      "\u2014",  "Stra\u00dfe", "fixes",     "the",
        "build",    "for",     "arm64",   "and",         "\u65e5",    "new",
        "upstream", "release", "closes",  "bug",         "in",        "tests",
        "with",     "its",     "lines",   "and",         "pages",     "from",
        "a",
    };
    return Utf8Words(bytes, words, sizeof words / sizeof *words, 3);
}

// One character beyond ASCII in about 12 bytes: accented words, quotes, dashes, signs, an
// ellipsis, wide characters.
inline std::string Utf8DenseText(size_t bytes) {
    static const char* words[] = {"the",
                                  "viewer",
                                  "scrolls",
                                  "smoothly",
                                  "through",
                                  "a",
                                  "file",
                                  "of",
                                  "Andr\u00e9s",
                                  "caf\u00e9",
                                  "na\u00efve",
                                  "Stra\u00dfe",
                                  "\u201cquoted\u201d",
                                  "\u2014",
                                  "text",
                                  "\u00fcber",
                                  "lines",
                                  "and",
                                  "ma\u00f1ana",
                                  "pages",
                                  "\u00a9 2024",
                                  "\u2026",
                                  "\u65e5\u672c",
                                  "colour"};
    return Utf8Words(bytes, words, sizeof words / sizeof *words, 3);
}

inline std::string LongLine(size_t bytes) {
    std::string text(bytes, 'x');
    for (size_t k = 0; k < bytes; k += 7) text[k] = ' ';
    text.back() = '\n';
    return text;
}

inline std::string EmptyLines(size_t count) {
    return std::string(count, '\n');
}

// Writes bytes of a text by repeating a piece of it, so that a file of 1 GiB costs no 1 GiB of
// memory. False when the file cannot be written.
inline bool WriteRepeated(const std::string& path, const std::string& piece, size_t bytes) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    for (size_t done = 0; done < bytes;) {
        size_t n = std::min(piece.size(), bytes - done);
        if (std::fwrite(piece.data(), 1, n, out) != n) {
            std::fclose(out);
            return false;
        }
        done += n;
    }
    return std::fclose(out) == 0;
}

}  // namespace bench
