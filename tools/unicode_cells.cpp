// Writes the Unicode data that the code page 437 tables of pc/cp437.cpp are built from, taken
// from libutf8proc at build time, so that the program reads tables rather than calling the
// library a character:
//   - the characters of no width (combining and enclosing marks, format characters, ...) and
//     the wide ones (East Asian wide and full-width, the emoji shown as pictures), as ranges
//     in order;
//   - the letters whose canonical decomposition begins with a letter of the code page, each
//     with that letter (s with comma below: s; u with diaeresis and acute: u with diaeresis).
// Usage: unicode_cells OUTPUT
#include <utf8proc.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pc/cp437.h"

namespace {

constexpr int32_t kLast = 0x10FFFF;

bool IsSurrogate(int32_t cp) {
    return cp >= 0xD800 && cp <= 0xDFFF;
}

bool IsLetter(int32_t cp) {
    const utf8proc_category_t c = utf8proc_category(cp);
    return c == UTF8PROC_CATEGORY_LU || c == UTF8PROC_CATEGORY_LL || c == UTF8PROC_CATEGORY_LT ||
           c == UTF8PROC_CATEGORY_LM || c == UTF8PROC_CATEGORY_LO;
}

// The code page's letter for a code point, or 0.
uint8_t Cp437Letter(int32_t cp) {
    if (!IsLetter(cp)) return 0;
    for (int b = 1; b < 256; ++b)
        if (pc::kCp437[b] == static_cast<char32_t>(cp)) return static_cast<uint8_t>(b);
    return 0;
}

// The composed form of d[0, n) when it is one code point, else -1.
int32_t Composed(const utf8proc_int32_t* d, size_t n) {
    std::string text;
    for (size_t k = 0; k < n; ++k) {
        utf8proc_uint8_t buf[4];
        text.append(reinterpret_cast<char*>(buf),
                    static_cast<size_t>(utf8proc_encode_char(d[k], buf)));
    }
    utf8proc_uint8_t* nfc = utf8proc_NFC(reinterpret_cast<const utf8proc_uint8_t*>(text.c_str()));
    if (!nfc) return -1;
    utf8proc_int32_t cp = -1;
    const utf8proc_ssize_t len = utf8proc_iterate(nfc, -1, &cp);
    const bool one = len > 0 && nfc[len] == 0;
    std::free(nfc);
    return one ? cp : -1;
}

// The code page letter that the letter cp shows as: of the starts of its decomposition, the
// longest that composes into a letter of the code page.
uint8_t BaseLetter(int32_t cp) {
    if (!IsLetter(cp) || Cp437Letter(cp) != 0) return 0;
    utf8proc_int32_t d[16];
    int boundclass = 0;
    const utf8proc_ssize_t n = utf8proc_decompose_char(cp, d, 16, UTF8PROC_DECOMPOSE, &boundclass);
    if (n < 2 || n > 16) return 0;
    for (size_t k = static_cast<size_t>(n) - 1; k >= 1; --k) {
        const int32_t c = k == 1 ? d[0] : Composed(d, k);
        if (c >= 0)
            if (const uint8_t b = Cp437Letter(c)) return b;
    }
    return 0;
}

void Ranges(FILE* out, const char* name, const char* what, bool (*in)(int32_t)) {
    std::fprintf(out, "// %s\ninline constexpr UnicodeRange %s[] = {\n", what, name);
    int32_t first = -1, count = 0;
    for (int32_t cp = 0; cp <= kLast + 1; ++cp) {
        const bool inside = cp <= kLast && in(cp);
        if (inside && first < 0) first = cp;
        if (!inside && first >= 0) {
            std::fprintf(out, "    {0x%04X, 0x%04X},\n", static_cast<unsigned>(first),
                         static_cast<unsigned>(cp - 1));
            first = -1;
            ++count;
        }
    }
    std::fprintf(out, "};\n\n");
    (void)count;
}

bool NoWidth(int32_t cp) {
    if (IsSurrogate(cp)) return false;
    const utf8proc_category_t c = utf8proc_category(cp);
    // Controls stay visible, as the square of a character the code page lacks. A spacing mark
    // (the vowel signs of Devanagari ...) takes a column, as terminals give it one; utf8proc
    // counts it with the marks of no width.
    if (c == UTF8PROC_CATEGORY_CC || c == UTF8PROC_CATEGORY_CN || c == UTF8PROC_CATEGORY_MC)
        return false;
    return utf8proc_charwidth(cp) == 0;
}

bool Wide(int32_t cp) {
    if (IsSurrogate(cp)) return false;
    // The Yijing hexagrams, which Unicode 15.1 made wide, after this utf8proc's data.
    if (cp >= 0x4DC0 && cp <= 0x4DFF) return true;
    return utf8proc_charwidth(cp) == 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: unicode_cells OUTPUT\n");
        return 2;
    }
    const std::string tmp = std::string(argv[1]) + ".new";
    FILE* out = std::fopen(tmp.c_str(), "w");
    if (!out) {
        std::perror(tmp.c_str());
        return 1;
    }
    std::fprintf(out,
                 "// Made by tools/unicode_cells from libutf8proc %s (Unicode %s) at build time.\n"
                 "#pragma once\n\n#include <cstdint>\n\nnamespace pc {\n\n"
                 "inline constexpr char UNICODE_CELLS_VERSION[] = \"%s\";\n\n"
                 "struct UnicodeRange {\n    char32_t first, last;\n};\n\n",
                 utf8proc_version(), utf8proc_unicode_version(), utf8proc_unicode_version());
    Ranges(out, "kUnicodeNoWidth", "Characters of no width.", NoWidth);
    Ranges(out, "kUnicodeWide", "Characters two columns wide.", Wide);
    std::fprintf(out,
                 "// Letters shown as the code page letter their decomposition begins with.\n"
                 "struct UnicodeBase {\n    char32_t cp;\n    uint8_t base;\n};\n"
                 "inline constexpr UnicodeBase kUnicodeBases[] = {\n");
    for (int32_t cp = 0x80; cp <= kLast; ++cp) {
        if (IsSurrogate(cp) || utf8proc_charwidth(cp) != 1) continue;
        if (const uint8_t b = BaseLetter(cp))
            std::fprintf(out, "    {0x%04X, 0x%02X},\n", static_cast<unsigned>(cp), b);
    }
    std::fprintf(out, "};\n\n}  // namespace pc\n");
    if (std::fclose(out) != 0 || std::rename(tmp.c_str(), argv[1]) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
