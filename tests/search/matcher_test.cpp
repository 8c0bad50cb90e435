// The matcher's edge cases as one table, UpperChar over the code page, MatchLength, and a fuzz
// run against a plain reference matcher.
#include "search/matcher.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "search/cell_scan.h"

namespace {

constexpr uint8_t C = SEARCH_CASE, R = SEARCH_REGULAR, W = SEARCH_WORDS;
constexpr int NONE = -1;

// Cells of a text, attribute bytes set to a value that the matcher must never take for a
// character (it equals the pattern characters used below).
std::vector<uint8_t> Cells(const std::string& text, uint8_t attr = 'a') {
    std::vector<uint8_t> cells;
    for (unsigned char ch : text) {
        cells.push_back(ch);
        cells.push_back(attr);
    }
    return cells;
}

struct MatchCase {
    const char* name;
    std::string line;
    std::string pattern;
    uint8_t mode;
    int expected;  // first cell of the match, NONE for no match
    int len = -1;  // bytes handed to the matcher; -1: the whole line
};

const MatchCase kMatchCases[] = {
    // Whole words: space, tab and the line's ends separate, punctuation does not.
    {"word in the middle", "a foo b", "foo", W, 2},
    {"word at the start", "foo bar", "foo", W, 0},
    {"word at the end", "bar foo", "foo", W, 4},
    {"word before a comma", "foo,", "foo", W, NONE},
    {"word in parentheses", "(foo)", "foo", W, NONE},
    {"word as a prefix", "foobar", "foo", W, NONE},
    {"word after tab", "x\tfoo\ty", "foo", W, 2},
    {"tab marker is a word character",
     "\x1A"
     "foo",
     "foo", W, NONE},
    {"later whole occurrence", "foobar foo", "foo", W, 7},
    {"whole word the whole line", "foo", "foo", W, 0},
    {"without words a prefix matches", "foobar", "foo", 0, 0},
    // Candidates that fail move on by one cell.
    {"overlapping start", "aab", "ab", 0, 1},
    {"repeated first letter", "ffoo", "foo", 0, 1},
    {"pattern longer than line", "fo", "foo", 0, NONE},
    {"pattern fills the line", "foo", "foo", 0, 0},
    {"match ends at the last cell", "xxfoo", "foo", 0, 2},
    // The dot.
    {"dot plain", "abc", "a.c", 0, 0},
    {"dot matches space", "a c", "a.c", 0, 0},
    {"dot matches tab", "a\tc", "a.c", R | C | W, 0},
    {"dot regular", "abc", "a.c", R, 0},
    {"dot first", "xyz", ".yz", 0, 0},
    {"only dots", "xy", "..", 0, 0},
    {"dots longer than line", "xy", "...", 0, NONE},
    {"escaped dot is literal", "abc a.c", "a\\.c", R, 4},
    {"escaped dot not found", "abc", "a\\.c", R, NONE},
    {"backslash plain outside regular", "a\\bc", "a\\.c", 0, 0},
    // Case folding over code page 437.
    {"fold e finds E", "xEy", "e", C, 1},
    {"fold E finds e", "xey", "E", C, 1},
    {"no fold e misses E", "xEy", "e", 0, NONE},
    {"fold umlauts", "\x84rger", "\x8ERGER", C, 0},
    {"fold umlauts lower pattern", "\x8ERGER", "\x84rger", C, 0},
    {"fold a-circumflex only itself", "A\x83", "\x83", C, 1},
    {"fold leaves other accents", "\x83", "A", C, NONE},
    {"either case bit folds, 1", "E", "e", 1, 0},
    {"either case bit folds, 2", "E", "e", 2, 0},
    {"fold c-cedilla", "\x80", "\x87", C, 0},
    {"fold n-tilde", "\xA5", "\xA4", C, 0},
    {"fold no lower from upper", "a", "A", 0, NONE},
    // Start anchor.
    {"caret alone", "hello", "^", R, 0},
    {"caret text", "hello", "^he", R, 0},
    {"caret text elsewhere", "ahello", "^he", R, NONE},
    {"caret with dollar literal", "abc$x", "^abc$", R, 0},
    {"caret with dollar needs dollar", "abc", "^abc$", R, NONE},
    {"caret longer than line", "ab", "^abc", R, NONE},
    {"caret whole word ends at space", "foo bar", "^foo", R | W, 0},
    {"caret whole word prefix", "foobar", "^foo", R | W, NONE},
    {"caret whole word whole line", "foo", "^foo", R | W, 0},
    {"caret plain outside regular", "a^b", "^b", 0, 1},
    {"escaped caret literal", "a^b", "\\^b", R, 1},
    {"caret fold", "HELLO", "^hel", R | C, 0},
    // End anchor.
    {"dollar alone", "hello", "$", R, 5},
    {"dollar alone odd length", "hello", "$", R, 2, 5},
    {"dollar alone ignores words", "hello", "$", R | W, 5},
    {"ends with", "abcxyz", "xyz$", R, 3},
    {"ends with not at end", "xyzabc", "xyz$", R, NONE},
    {"ends with whole word", "ab xyz", "xyz$", R | W, 3},
    {"ends with not whole word", "abxyz", "xyz$", R | W, NONE},
    {"ends with whole line", "xyz", "xyz$", R | W, 0},
    {"ends with longer than line", "yz", "xyz$", R, NONE},
    {"ends with dot", "abc", "b.$", R, 1},
    {"ends with escaped dot", "ab.", "b\\.$", R, 1},
    {"ends with escaped dot misses", "abc", "b\\.$", R, NONE},
    // The escape is read forwards: a backslash pair is one literal backslash and the dot after
    // it stays a wildcard.
    {"ends with escaped backslash then dot", "a\\x", "\\\\.$", R, 1},
    {"escaped dollar unanchored", "axyz$b", "xyz\\$", R, 1},
    {"escaped dollar needs dollar", "axyzb", "xyz\\$", R, NONE},
    {"dollar plain outside regular", "xyz$", "xyz$", 0, 0},
    {"dollar plain outside regular misses", "xyz", "xyz$", 0, NONE},
    {"dollar in the middle", "a$b", "a$b", R, 0},
    {"escaped backslash literal", "a\\b", "a\\\\b", R, 0},
    // Malformed patterns match nothing.
    {"lone backslash", "a\\b", "\\", R, NONE},
    {"trailing backslash", "ab\\", "ab\\", R, NONE},
    {"trailing backslash anchored", "ab\\", "^ab\\", R, NONE},
    {"lone backslash plain", "a\\b", "\\", 0, 1},
    {"empty pattern", "abc", "", 0, NONE},
    // Lines too short, odd lengths, a first character of 0.
    {"line of one byte", "a", "a", 0, NONE, 1},
    {"line of zero bytes", "a", "a", 0, NONE, 0},
    {"odd length cut to whole cells", "abcd", "d", 0, NONE, 7},
    {"odd length keeps whole cells", "abcd", "c", 0, 2, 7},
    {"first character 0", std::string("\0abc", 4), "a", 0, NONE},
    {"caret with first character 0", std::string("\0abc", 4), "^", R, NONE},
    {"later character 0 is text", std::string("a\0b", 3), "b", 0, 2},
    {"dot over character 0", std::string("a\0b", 3), "a.b", 0, 0},
};

class MatcherCase : public testing::TestWithParam<MatchCase> {};

TEST_P(MatcherCase, FindsTheExpectedCell) {
    const MatchCase& c = GetParam();
    std::vector<uint8_t> cells = Cells(c.line);
    cells.push_back(0xEE);  // a byte past the line that must not be looked at
    const uint32_t len = c.len < 0 ? static_cast<uint32_t>(2 * c.line.size()) : c.len;
    const std::vector<uint8_t> before = cells;
    uint8_t* found = FindInLine(cells.data(), len, c.pattern.c_str(), c.mode);
    if (c.expected == NONE) {
        EXPECT_EQ(found, nullptr);
    } else {
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found - cells.data(), 2 * c.expected);
    }
    EXPECT_EQ(cells, before) << "the matcher changed the line";
}

std::string CaseName(const testing::TestParamInfo<MatchCase>& param) {
    std::string name;
    for (char ch : std::string(param.param.name)) {
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Table, MatcherCase, testing::ValuesIn(kMatchCases), CaseName);

TEST(Matcher, NullLineOrPattern) {
    std::vector<uint8_t> cells = Cells("abc");
    EXPECT_EQ(FindInLine(nullptr, 6, "a", 0), nullptr);
    EXPECT_EQ(FindInLine(cells.data(), 6, nullptr, 0), nullptr);
}

TEST(Matcher, FindsMatchFarIntoALongLine) {
    // Long enough for the wide scan, with the wanted character in attribute bytes before it.
    std::string text(30000, 'x');
    text[29001] = 'q';
    std::vector<uint8_t> cells = Cells(text, 'q');
    uint8_t* found = FindInLine(cells.data(), static_cast<uint32_t>(cells.size()), "Qx", C);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found - cells.data(), 2 * 29001);
}

TEST(UpperChar, MapsExactlyTheLettersWithCapitals) {
    const std::pair<uint8_t, uint8_t> accented[] = {{0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E},
                                                    {0x86, 0x8F}, {0x87, 0x80}, {0x91, 0x92},
                                                    {0x94, 0x99}, {0xA4, 0xA5}};
    for (int ch = 0; ch < 256; ++ch) {
        uint8_t expected = static_cast<uint8_t>(ch);
        if (ch >= 'a' && ch <= 'z') expected = static_cast<uint8_t>(ch - 0x20);
        for (auto [lower, upper] : accented) {
            if (ch == lower) expected = upper;
        }
        EXPECT_EQ(UpperChar(static_cast<uint8_t>(ch)), expected) << "character " << ch;
    }
}

struct LengthCase {
    const char* pattern;
    bool regular;
    uint16_t expected;
};

TEST(MatchLength, CountsCellsOfAMatch) {
    const LengthCase cases[] = {
        {"", false, 0},       {"", true, 0},    {"abc", false, 3}, {"^a\\b", false, 4},
        {"^a\\.b$", true, 3}, {"$", true, 0},   {"^", true, 0},    {"xyz$", true, 3},
        {"xyz\\$", true, 4},  {"a\\", true, 1}, {"\\\\", true, 1}, {"a$b", true, 3},
        {"$", false, 1},      {"^$", true, 0},  {"a.c", true, 3},
    };
    for (const LengthCase& c : cases) {
        EXPECT_EQ(MatchLength(c.pattern, c.regular), c.expected)
            << "pattern '" << c.pattern << "' regular " << c.regular;
    }
    EXPECT_EQ(MatchLength(nullptr, true), 0);
}

// ---- Fuzz against a reference written straight from the rules -----------------------------

struct RefElement {
    uint8_t ch;
    bool escaped;
};

bool RefSame(RefElement e, uint8_t ch, bool fold) {
    uint8_t a = e.ch, b = ch;
    if (fold) {
        a = UpperChar(a);
        b = UpperChar(b);
    }
    return a == b || (a == '.' && !e.escaped);
}

bool RefSep(uint8_t ch) {
    return ch == ' ' || ch == '\t';
}

// Elements of pattern text; nullopt when a backslash is left with nothing to escape.
std::optional<std::vector<RefElement>> RefElements(const std::string& text, bool regular) {
    std::vector<RefElement> out;
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t ch = static_cast<uint8_t>(text[i]);
        if (regular && ch == '\\') {
            if (i + 1 == text.size()) return std::nullopt;
            out.push_back({static_cast<uint8_t>(text[++i]), true});
        } else {
            out.push_back({ch, false});
        }
    }
    return out;
}

// Result as a cell index; nullopt for no match.
std::optional<size_t> RefFind(const std::string& line, size_t len, const std::string& pattern,
                              uint8_t mode) {
    if (len <= 1 || line[0] == 0 || pattern.empty()) return std::nullopt;
    const size_t n = len / 2;
    const bool regular = mode & 4, words = mode & 8, fold = mode & 3;
    auto matchesAt = [&](const std::vector<RefElement>& els, size_t s) {
        if (s + els.size() > n) return false;
        for (size_t k = 0; k < els.size(); ++k) {
            if (!RefSame(els[k], static_cast<uint8_t>(line[s + k]), fold)) return false;
        }
        return true;
    };
    auto startOk = [&](size_t s) { return s == 0 || RefSep(static_cast<uint8_t>(line[s - 1])); };
    auto endOk = [&](size_t e) { return e == n || RefSep(static_cast<uint8_t>(line[e])); };
    if (regular && !RefElements(pattern, true)) return std::nullopt;
    if (regular && pattern[0] == '^') {
        auto els = *RefElements(pattern.substr(1), true);
        if (!matchesAt(els, 0)) return std::nullopt;
        if (!els.empty() && words && !endOk(els.size())) return std::nullopt;
        return 0;
    }
    if (regular && pattern == "$") return n;
    if (regular && pattern.size() >= 2 && pattern.back() == '$' &&
        pattern[pattern.size() - 2] != '\\') {
        auto els = *RefElements(pattern.substr(0, pattern.size() - 1), true);
        if (els.size() > n) return std::nullopt;
        const size_t s = n - els.size();
        if (!matchesAt(els, s) || (words && !startOk(s))) return std::nullopt;
        return s;
    }
    auto els = *RefElements(pattern, regular);
    for (size_t s = 0; s < n; ++s) {
        if (matchesAt(els, s) && (!words || (startOk(s) && endOk(s + els.size())))) return s;
    }
    return std::nullopt;
}

// Both widths of the character scan: the wide one where the processor has it, the narrow one
// that other processors take.
class MatcherFuzz : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (UseWideCellScan(GetParam()) != GetParam()) GTEST_SKIP() << "no AVX2 here";
    }
    void TearDown() override { UseWideCellScan(true); }
};

INSTANTIATE_TEST_SUITE_P(ScanWidth, MatcherFuzz, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& width) {
                             return std::string(width.param ? "wide" : "narrow");
                         });

TEST_P(MatcherFuzz, AgreesWithReference) {
    std::mt19937 rng(20240611);
    const std::string alphabet = "ab.^$\\ \tA\x84\x8E";
    const std::string linealphabet = "abAB .^$\\\t\x84\x8E";
    auto pick = [&](const std::string& from) {
        return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(rng)];
    };
    int found = 0;
    for (int round = 0; round < 200000; ++round) {
        // Mostly short lines, where the anchors and word rules meet; some long ones for the wide
        // scan.
        const size_t cellsn = round % 50 == 0 ? std::uniform_int_distribution<size_t>(0, 300)(rng)
                                              : std::uniform_int_distribution<size_t>(0, 12)(rng);
        std::string line;
        for (size_t k = 0; k < cellsn; ++k) line += pick(linealphabet);
        std::string pattern;
        const size_t plen = std::uniform_int_distribution<size_t>(0, 5)(rng);
        for (size_t k = 0; k < plen; ++k) pattern += pick(alphabet);
        const uint8_t mode =
            static_cast<uint8_t>((round & 1 ? C : 0) | (round & 2 ? R : 0) | (round & 4 ? W : 0));
        // Attribute bytes drawn from the same characters, so a scan that reads them is caught.
        std::vector<uint8_t> cells;
        for (char ch : line) {
            cells.push_back(static_cast<uint8_t>(ch));
            cells.push_back(static_cast<uint8_t>(pick(linealphabet)));
        }
        size_t len = cells.size();
        if (len > 0 && round % 7 == 0) --len;  // odd lengths
        uint8_t* got = FindInLine(cells.empty() ? nullptr : cells.data(),
                                  static_cast<uint32_t>(len), pattern.c_str(), mode);
        const std::optional<size_t> want =
            cells.empty() ? std::nullopt : RefFind(line, len, pattern, mode);
        if (want) ++found;
        ASSERT_EQ(got == nullptr, !want.has_value())
            << "line '" << line << "' len " << len << " pattern '" << pattern << "' mode "
            << int(mode);
        if (want) {
            ASSERT_EQ(got - cells.data(), static_cast<ptrdiff_t>(2 * *want))
                << "line '" << line << "' pattern '" << pattern << "' mode " << int(mode);
        }
    }
    EXPECT_GT(found, 10000);  // the draw produces matches, not only misses
}

}  // namespace
