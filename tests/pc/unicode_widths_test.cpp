// The cells of every Unicode character against glibc's wcwidth, which a terminal places text
// by: they agree but for the reasons listed, each a rule that says which characters it covers
// and why they differ. A difference no reason covers fails, with the characters listed.
#include <gtest/gtest.h>
#include <utf8proc.h>

#include <clocale>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "pc/cp437.h"

namespace {

// One code point measured both ways. glibc holds what wcwidth returns, with -1 for a character it
// does not count as printable, so -1 and 0 are different answers and the rules below tell them
// apart.
struct Width {
    char32_t cp;
    int glibc, ours;
    utf8proc_category_t category;
};

// A rule is asked about a code point only after its two widths were found to differ, so covers
// need not check that itself. count is for the printed summary: a rule that covers nothing does
// not fail the test.
struct Reason {
    const char* why;
    bool (*covers)(const Width& w);
    uint32_t count = 0;
};

// The first rule that covers a difference gets the count, so where rules overlap their order moves
// the counts but not the verdict. The lambdas capture nothing, which lets them convert to plain
// function pointers. The control rule leaves glibc's value open because wcwidth(0) is 0 while the
// other controls give -1.
Reason kReasons[] = {
    {"control characters: the code page's glyph (C0) or the square (C1, NUL as '@' in the "
     "text); glibc gives them none",
     [](const Width& w) { return w.category == UTF8PROC_CATEGORY_CC && w.ours == 1; }},
    {"unassigned code points: the square, so that the bytes are seen; glibc gives them none",
     [](const Width& w) {
         return w.category == UTF8PROC_CATEGORY_CN && w.glibc == -1 && w.ours == 1;
     }},
    {"assigned in utf8proc's Unicode after glibc 2.36's data, which gives them none: the width "
     "utf8proc gives them, one column for a spacing mark",
     [](const Width& w) {
         const int u = utf8proc_charwidth(static_cast<utf8proc_int32_t>(w.cp));
         // A spacing mark must take one column whatever utf8proc_charwidth says; any other
         // category must match it, so a character it calls two wide passes only with ours == 2.
         const int want = w.category == UTF8PROC_CATEGORY_MC ? 1 : u;
         return w.glibc == -1 && w.category != UTF8PROC_CATEGORY_CN && w.ours == want;
     }},
    {"the line and paragraph separators: a blank",
     [](const Width& w) { return w.cp == 0x2028 || w.cp == 0x2029; }},
    {"conjoining Hangul vowels and final consonants: the viewer composes no syllables, so each "
     "shows as a square of its own where glibc gives them none",
     [](const Width& w) {
         // Asking for exactly 0 keeps a code point in these blocks that glibc gives -1 out of this
         // rule.
         return ((w.cp >= 0x1160 && w.cp <= 0x11FF) || (w.cp >= 0xD7B0 && w.cp <= 0xD7FF)) &&
                w.glibc == 0 && w.ours == 1;
     }},
    {"prepended concatenation marks (the Arabic number signs ...): format characters of no "
     "width in utf8proc, one column in glibc",
     [](const Width& w) {
         return w.category == UTF8PROC_CATEGORY_CF && w.glibc == 1 && w.ours == 0;
     }},
    {"circled numbers on black squares, of ambiguous width: one column, as utf8proc gives "
     "them; glibc two",
     [](const Width& w) { return w.cp >= 0x3248 && w.cp <= 0x324F && w.ours == 1; }},
    {"the ellipsis: three dots", [](const Width& w) { return w.cp == 0x2026 && w.ours == 3; }},
};

TEST(UnicodeWidths, EveryCharacterAgreesWithWcwidthButForTheReasonsListed) {
    // wcwidth follows LC_CTYPE. In the startup "C" locale it would not know most characters, so
    // the test stops here if the UTF-8 locale is not installed.
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    std::vector<Width> unexplained;
    uint32_t same = 0;
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;  // no characters
        // glibc's wchar_t has 32 bits, so code points above U+FFFF survive the cast.
        const Width w{cp, wcwidth(static_cast<wchar_t>(cp)), pc::Cp437CellsOf(cp).count,
                      utf8proc_category(static_cast<utf8proc_int32_t>(cp))};
        if (w.glibc == w.ours) {
            ++same;
            continue;
        }
        Reason* r = nullptr;
        for (Reason& reason : kReasons)
            if (!r && reason.covers(w)) r = &reason;
        if (r)
            ++r->count;
        else
            unexplained.push_back(w);
    }
    std::printf("Same width as glibc's wcwidth: %u code points\n", same);
    for (const Reason& r : kReasons) std::printf("%8u  %s\n", r.count, r.why);
    std::string list;
    // The message names at most 40 code points, but the total printed before them counts them all.
    for (size_t k = 0; k < unexplained.size() && k < 40; ++k) {
        char one[64];
        std::snprintf(one, sizeof one, " U+%04X (glibc %d, vexo %d)",
                      static_cast<unsigned>(unexplained[k].cp), unexplained[k].glibc,
                      unexplained[k].ours);
        list += one;
    }
    EXPECT_TRUE(unexplained.empty()) << unexplained.size() << " differences unexplained:" << list;
    // The gross of text agrees: the reasons are exceptions, not the rule.
    EXPECT_GT(same, 250000u);
}

// What the widths mean for the characters text is written in, glibc's and terminals' widths.
TEST(UnicodeWidths, MarksTakeNoCellAndWideCharactersTwo) {
    // Marks differ among themselves: U+0301 combines and takes 0 cells, while the spacing mark
    // U+093E takes 1. Pictographs differ too: U+1F680 takes 2 and U+1F321 takes 1.
    const struct {
        char32_t cp;
        uint8_t cells;
    } cases[] = {
        {0x0E31, 0},  {0x0E34, 0}, {0x094D, 0}, {0x093E, 1},  {0x0F71, 0},  {0x1039, 0},
        {0x17B7, 0},  {0x061C, 0}, {0x00AD, 1}, {0x0301, 0},  {0x200D, 0},  {0x1F680, 2},
        {0x1F6FC, 2}, {0x231A, 2}, {0x2648, 2}, {0x4DC0, 2},  {0x17000, 2}, {0x1F321, 1},
        {0x4E00, 2},  {0xAC00, 2}, {0xFF21, 2}, {0x20000, 2}, {0x0041, 1},  {0x2500, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pc::Cp437CellsOf(c.cp).count, c.cells) << std::hex << "U+" << unsigned{c.cp};
}

// A letter the code page lacks shows as the letter its decomposition begins with, or the code
// page's accented letter that begins it.
TEST(UnicodeWidths, LettersShowAsTheCodePageLetterTheyAreMadeFrom) {
    // shown is a code page 437 byte. U+1EBF, an e with circumflex and acute, keeps the circumflex
    // and shows as 0x88. U+0142 has no canonical decomposition in Unicode, yet must still show as
    // 'l'.
    const struct {
        char32_t cp;
        uint8_t shown;
    } cases[] = {
        {0x0219, 's'},  {0x021B, 't'},  {0x0159, 'r'},  {0x0142, 'l'}, {0x0119, 'e'},
        {0x1EBF, 0x88}, {0x01D8, 0x81}, {0x03AC, 0xE0}, {0x1E0D, 'd'}, {0x00E9, 0x82},
        {0x01FA, 0x8F}, {0x0227, 'a'},  {0x1EA0, 'A'},  {0x0386, '?'},
    };
    for (const auto& c : cases) {
        const pc::Cp437Cells cells = pc::Cp437CellsOf(c.cp);
        // In this table '?' marks a character that has no letter to fall back on, such as U+0386.
        // Only the replaced flag is checked for it, not which cells stand in.
        if (c.shown == '?') {
            EXPECT_TRUE(cells.replaced) << std::hex << unsigned{c.cp};  // no such letter
            continue;
        }
        EXPECT_EQ(cells.count, 1) << std::hex << unsigned{c.cp};
        EXPECT_FALSE(cells.replaced) << std::hex << unsigned{c.cp};
        EXPECT_EQ(cells.ch[0], c.shown) << std::hex << unsigned{c.cp};
    }
}

}  // namespace
