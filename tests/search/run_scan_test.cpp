// The scan over runs of lines held against the matcher called on each line in turn, which is
// what the search did before it looked at whole blocks: the matcher's own cases placed among
// other lines, runs where skipping a line would go wrong, and random runs, forwards and
// backwards, with both widths of the character scan.
#include "search/run_scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "search/cell_scan.h"
#include "search/match_cases.h"
#include "search/matcher.h"

namespace {

using matchcases::C;
using matchcases::NONE;
using matchcases::R;
using matchcases::W;

// Lines one after another in one stretch of cells, as a block holds them. The stretch ends where
// the last line ends, so a scan that read past it is caught by the sanitizer build.
struct Cells {
    std::vector<uint8_t> cells;
    std::vector<uint16_t> fofs, zlen;

    uint32_t size() const { return static_cast<uint32_t>(fofs.size()); }
    LineRun View() { return LineRun{cells.data(), fofs.data(), zlen.data()}; }
};

struct RunLine {
    std::string text;
    int len = -1;  // bytes handed out for it; -1: all its cells
};

// The attribute bytes hold attr: make it a character of the pattern, so that a scan that took
// attributes for characters finds what is not there.
Cells MakeRun(const std::vector<RunLine>& lines, uint8_t attr) {
    Cells run;
    for (const RunLine& l : lines) {
        run.fofs.push_back(static_cast<uint16_t>(run.cells.size()));
        for (unsigned char ch : l.text) {
            run.cells.push_back(ch);
            run.cells.push_back(attr);
        }
        run.zlen.push_back(
            static_cast<uint16_t>(l.len >= 0 ? l.len : static_cast<int>(2 * l.text.size())));
    }
    return run;
}

struct Result {
    int32_t line;
    long cell;  // from the start of that line's cells; -1 with no line
    bool operator==(const Result&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Result& r) {
    return os << "line " << r.line << " cell " << r.cell;
}

// What the matcher gives, asked line by line from the start of the range (from its end when
// backward): the first line it finds the pattern in.
Result ByLine(Cells& run, const std::string& pattern, uint8_t mode, uint32_t from, uint32_t to,
              bool backward, CellScan scan) {
    for (uint32_t n = 0; n < to - from && from < to; ++n) {
        const uint32_t k = backward ? to - 1 - n : from + n;
        uint8_t* line = run.cells.data() + run.fofs[k];
        if (uint8_t* hit = FindInLine(line, run.zlen[k], pattern.c_str(), mode, scan)) {
            return Result{static_cast<int32_t>(k), (hit - line) / 2};
        }
    }
    return Result{-1, -1};
}

Result Scanned(Cells& run, const std::string& pattern, uint8_t mode, uint32_t from, uint32_t to,
               bool backward, CellScan scan) {
    const RunHit hit =
        FindInRun(PlanRun(pattern.c_str(), mode, scan), run.View(), from, to, backward);
    if (hit.index < 0) return Result{-1, -1};
    return Result{hit.index, (hit.cell - (run.cells.data() + run.fofs[hit.index])) / 2};
}

// Every range of the run, both ways: the scan and the matcher line by line agree.
void ExpectSameOnEveryRange(Cells& run, const std::string& pattern, uint8_t mode,
                            const std::string& what, CellScan scan) {
    for (uint32_t from = 0; from <= run.size(); ++from) {
        for (uint32_t to = from; to <= run.size(); ++to) {
            for (bool backward : {false, true}) {
                const Result want = ByLine(run, pattern, mode, from, to, backward, scan);
                EXPECT_EQ(Scanned(run, pattern, mode, from, to, backward, scan), want)
                    << what << ": lines " << from << " to " << to
                    << (backward ? " backward" : " forward");
            }
        }
    }
}

class RunScan : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (GetParam() && !CellScanAvailable(CellScan::Avx2)) GTEST_SKIP() << "no AVX2 here";
    }
    CellScan Width() const { return GetParam() ? CellScan::Avx2 : CellScan::Sse2; }
};

INSTANTIATE_TEST_SUITE_P(ScanWidth, RunScan, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& width) {
                             return std::string(width.param ? "wide" : "narrow");
                         });

// Each of the matcher's cases as a run of its own line, and among lines that hold the pattern's
// characters without the pattern (its text backwards, and its text with a character missing),
// an empty line, a one-byte line and the case's line once more.
TEST_P(RunScan, MatcherCasesAmongOtherLines) {
    for (const matchcases::MatchCase& c : matchcases::kMatchCases) {
        const uint8_t attr = c.pattern.empty() ? 'a' : static_cast<uint8_t>(c.pattern[0]);
        Cells alone = MakeRun({{c.line, c.len}}, attr);
        EXPECT_EQ(Scanned(alone, c.pattern, c.mode, 0, 1, false, Width()),
                  (c.expected == NONE ? Result{-1, -1} : Result{0, c.expected}))
            << c.name;
        const std::string backwards(c.pattern.rbegin(), c.pattern.rend());
        const std::string shorter = c.pattern.empty() ? "" : c.pattern.substr(1);
        Cells among = MakeRun({{backwards},
                               {c.line, c.len},
                               {shorter},
                               {""},
                               {"a", 1},
                               {c.line, c.len},
                               {backwards + " " + shorter}},
                              attr);
        ExpectSameOnEveryRange(among, c.pattern, c.mode, c.name, Width());
    }
}

struct RunCase {
    const char* name;
    std::vector<RunLine> lines;
    std::string pattern;
    uint8_t mode;
    bool backward;
    Result expected;
};

const RunCase kRunCases[] = {
    {"the rare letters in one line, the rest in the next",
     {{"zzz b zb"}, {"ebra"}, {"zebr"}},
     "zebra",
     0,
     false,
     {-1, -1}},
    {"the pattern across a line end", {{"a ze"}, {"bra b"}}, "zebra", 0, false, {-1, -1}},
    {"a match in the run's last cells", {{"aaaa"}, {"b"}, {"xx zebra"}}, "zebra", 0, false, {2, 3}},
    {"a match in the run's first cells, backward",
     {{"zebra xx"}, {"b"}, {"aaaa"}},
     "zebra",
     0,
     true,
     {0, 0}},
    {"backward takes the last line and its leftmost match",
     {{"zebra"}, {"a zebra zebra"}, {"no"}},
     "zebra",
     0,
     true,
     {1, 2}},
    {"failing candidates before the match",
     {{"zebr zebr"}, {"zeb ra"}, {"z e b r a"}, {"-zebra-"}},
     "zebra",
     0,
     false,
     {3, 1}},
    {"failing candidates after the match, backward",
     {{"-zebra-"}, {"zebr zebr"}, {"zeb ra"}},
     "zebra",
     0,
     true,
     {0, 1}},
    {"whole words pass over a prefix", {{"zebras"}, {"a zebra"}}, "zebra", W, false, {1, 2}},
    {"case folded", {{"Zebra"}, {"ZEBRA"}}, "zEbRa", C, true, {1, 0}},
    {"case kept", {{"Zebra"}, {"zebra"}}, "zebra", 0, false, {1, 0}},
    {"a line whose first character is 0 never matches",
     {{std::string("\0zebra", 6)}, {"zebra"}},
     "zebra",
     0,
     false,
     {1, 0}},
    {"odd lengths cut the last cell", {{"xzebra", 11}, {"zebra", 10}}, "zebra", 0, false, {1, 0}},
    {"empty and one-byte lines between", {{""}, {"q", 1}, {""}, {"aq"}}, "q", 0, false, {3, 1}},
    {"two rare letters far apart", {{"q.......z"}, {"q........z"}}, "q........z", R, false, {1, 0}},
    {"an escaped dot is the letter looked for", {{"aaz"}, {"a.z"}}, "a\\.z", R, false, {1, 0}},
    {"dots around the letter looked for", {{"xq"}, {"xxqxx"}}, "..q..", 0, false, {1, 0}},
    {"anchored patterns go line by line", {{"xabc"}, {"abcx"}}, "^abc", R, false, {1, 0}},
    {"end anchored, backward", {{"xabc"}, {"abcx"}}, "abc$", R, true, {0, 1}},
    {"the line end pattern takes the first line with cells",
     {{""}, {"a", 1}, {"ab"}},
     "$",
     R,
     false,
     {2, 2}},
    {"only dots", {{"a"}, {"abc"}}, "...", 0, false, {1, 0}},
    {"a pattern that matches nothing", {{"ab\\"}, {"ab\\"}}, "ab\\", R, false, {-1, -1}},
};

TEST_P(RunScan, RunsWhereSkippingALineWouldGoWrong) {
    for (const RunCase& c : kRunCases) {
        Cells run = MakeRun(c.lines, static_cast<uint8_t>(c.pattern[0]));
        EXPECT_EQ(Scanned(run, c.pattern, c.mode, 0, run.size(), c.backward, Width()), c.expected)
            << c.name;
        ExpectSameOnEveryRange(run, c.pattern, c.mode, c.name, Width());
    }
}

// Random runs: few letters, so that the rare ones still turn up and fail on the rest; folding
// pairs among them; lines of a few cells and some far longer than the vector widths.
TEST_P(RunScan, RandomRunsAgreeWithTheMatcher) {
    std::mt19937 rng(1804);
    const std::string lineletters = "abzAZ .\\\x84\x8E";
    const std::string patternletters = "abzZ.\\^$\x84";
    auto pick = [&](const std::string& from) { return from[rng() % from.size()]; };
    int found = 0;
    for (int round = 0; round < 20000; ++round) {
        std::vector<RunLine> lines(rng() % 12);
        for (RunLine& l : lines) {
            const size_t n = rng() % 25 == 0 ? rng() % 300 : rng() % 14;
            for (size_t k = 0; k < n; ++k) l.text += pick(lineletters);
            if (!l.text.empty() && rng() % 9 == 0) l.len = static_cast<int>(2 * n - 1);
        }
        std::string pattern;
        for (size_t k = 1 + rng() % 5; k > 0; --k) pattern += pick(patternletters);
        const uint8_t mode = static_cast<uint8_t>((rng() % 2 ? C : 0) | (rng() % 2 ? R : 0) |
                                                  (rng() % 3 == 0 ? W : 0));
        Cells run = MakeRun(lines, static_cast<uint8_t>(pick(lineletters)));
        const uint32_t from = run.size() ? static_cast<uint32_t>(rng() % run.size()) : 0;
        const uint32_t to = from + static_cast<uint32_t>(rng() % (run.size() - from + 1));
        const bool backward = rng() % 2;
        const Result want = ByLine(run, pattern, mode, from, to, backward, Width());
        ASSERT_EQ(Scanned(run, pattern, mode, from, to, backward, Width()), want)
            << "round " << round << " pattern '" << pattern << "' mode " << int(mode);
        found += want.line >= 0;
    }
    EXPECT_GT(found, 1000);  // the draw finds things, not only misses
}

}  // namespace
