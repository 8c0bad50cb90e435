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
#include "search/match_cases.h"
#include "search/upper_char.h"

namespace {

using matchcases::C;
using matchcases::kMatchCases;
using matchcases::MatchCase;
using matchcases::NONE;
using matchcases::R;
using matchcases::W;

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
        if (GetParam() && !CellScanAvailable(CellScan::Avx2)) GTEST_SKIP() << "no AVX2 here";
    }
    CellScan Width() const { return GetParam() ? CellScan::Avx2 : CellScan::Sse2; }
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
                                  static_cast<uint32_t>(len), pattern.c_str(), mode, Width());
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
