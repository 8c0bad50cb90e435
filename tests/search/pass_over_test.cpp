// The walk that passes over the blocks whose piece of the file cannot hold the pattern, held
// against the walk that makes the cells of every block it looks at: for each pattern and option
// the same matches one after another, the same frames on the way (the approach, the flash),
// the view in the same place and the same blocks with the same line numbers in memory after
// each command, forwards and backwards, after End of Text, with tabs and with wrapping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/program_state.h"
#include "filemem/file_memory.h"
#include "filemem/file_memory_record.h"
#include "filemem/file_memory_reload.h"
#include "pc/pc.h"
#include "search/matcher.h"
#include "search/search_command.h"
#include "search/search_fixture.h"
#include "search/search_state.h"
#include "search/search_walk.h"
#include "view/view.h"

namespace searchtest {
namespace {

struct Plant {
    int permille;  // where in the file: its first line at or after this fraction of it
    std::string line;
};

// About 3 MB of numbered lines of prose, with the plants at their places and the last line
// without a line end.
std::string PlantedText(const std::vector<Plant>& plants, const std::string& prose,
                        const std::string& last) {
    std::string t;
    const size_t size = 3u << 20;
    size_t next = 0;
    for (int n = 1; t.size() < size; ++n) {
        for (; next < plants.size() &&
               t.size() >= size / 1000 * static_cast<size_t>(plants[next].permille);
             ++next)
            t += plants[next].line + "\n";
        t += "line " + std::to_string(n) + prose + "\n";
    }
    return t + last;
}

// The word and its kin: in the first screen, in capitals, split by a carriage return (which
// takes no cell), among tabs (whose blocks are always parsed), inside other words and between
// brackets, at the start and at the end of lines, with a literal dot, after a NUL, beside form
// feeds, and in the file's last line; read as code page 437, so the UTF-8 bytes of a z with a
// caron are two glyphs of their own.
const std::string& PlantedFile() {
    static const std::string text = PlantedText(
        {
            {0, "a zebra grazes on the first screen"},
            {40, "a zebra a few blocks on"},
            {300, "A ZEBRA IN CAPITALS"},
            {450, "a zeb\rra split by a carriage return"},
            {550, "\tzebra\tamong\ttabs"},
            {700, "the zebras and the zebra"},
            {740, "(zebra) between brackets"},
            {800, "zebra at the start of a line"},
            {850, "a line that ends in zebra"},
            {880, "z.bra with a dot"},
            {900, std::string("a\0b then zebra", 14)},
            {920, "\f"},
            {940,
             "\xc5\xbe"
             "ebra in UTF-8"},
            {970, "a zebra near the end"},
        },
        " of plain text that scrolls through the viewer", "the last zebra");
    return text;
}

// A line of 40,000 bytes, two to a character mostly, longer than a piece of the file: the
// blocks cut it where their pieces end, and the word stands in the middle of it.
std::string LongUtf8Line() {
    std::string line;
    while (line.size() < 30000) line += "caf\xc3\xa9 ";
    line += "zebra";
    while (line.size() < 40000) line += "\xc3\xa9t\xc3\xa9 ";
    return line;
}

// UTF-8 throughout, each line with characters beyond ASCII (typographic quotes, a dash): the
// word plain and through look-alikes (a z with a caron, quotes), split by a character of no
// width, beside wide characters and an ellipsis, in a line longer than a piece; the code
// page's own letter é as UTF-8 and as the byte that begins no character.
const std::string& Utf8PlantedFile() {
    static const std::string text = PlantedText(
        {
            {0, "a zebra grazes on the first screen"},
            {40, "a \xe2\x80\x9czebra\xe2\x80\x9d in quotes a few blocks on"},
            {200,
             "a \xc5\xbe"
             "ebra with a caron"},
            {300,
             "\xc5\xbd"
             "EBRA IN CAPITALS WITH A CARON"},
            {400,
             "a ze\xe2\x80\x8b"
             "bra split by a zero-width space"},
            {450, "a caf\xc3\xa9 au lait"},
            {480, "CAF\xc3\x89 IN CAPITALS"},
            {500, "a caf\x82 in a byte that begins no character"},
            {550, "\tzebra\tamong\ttabs"},
            {600, LongUtf8Line()},
            {700, "the zebras and the zebra"},
            {800, "zebra\xe2\x80\xa6 at the start of a line"},
            {850, "a line that ends in zebra"},
            {900, "\xe6\x97\xa5\xe6\x9c\xac zebra beside wide characters"},
            {970, "a zebra near the end"},
        },
        " of \xe2\x80\x9cplain\xe2\x80\x9d text \xe2\x80\x94 it scrolls through the viewer",
        "the last zebra");
    return text;
}

struct Outcome {
    std::vector<int32_t> lines;  // the match after each command, and where the view stands
    std::vector<int> columns;
    std::vector<int32_t> current;
    std::vector<int> hoff;
    std::vector<std::vector<uint32_t>> slots;  // the blocks in the slots after each command
    std::vector<int64_t> offsets;              // the blocks known at the end
    std::vector<int32_t> firsts;
    std::vector<int32_t> lastline;
    std::vector<FrameRecord> frames;
    uint64_t passed = 0;  // blocks the walks passed over
    // Every match from line 1 on, as the matcher finds them line by line: the first of each
    // line, then the next one from the cell after it, as Search Again takes them.
    std::vector<std::pair<int32_t, int>> linebyline;
};

std::vector<std::pair<int32_t, int>> MatchesLineByLine(TFileMem* fm, const char* pattern) {
    std::vector<std::pair<int32_t, int>> matches;
    for (int32_t n = 1;; ++n) {
        const LineRef ref = fetchLine(fm, n);
        if (lastline(fm) >= 1 && n > lastline(fm)) break;
        if (!isTextRow(state.view, ref)) continue;
        const uint32_t len = ref.len;
        for (uint32_t skip = 0; skip < len;) {
            const uint8_t* at = FindInLine(ref.text + skip, len - skip, pattern, SearchMode());
            if (at == nullptr) break;
            const int col = static_cast<int>(at - ref.text) / 2;
            matches.emplace_back(n, col);
            skip = 2u * static_cast<uint32_t>(col) + 2;
        }
    }
    return matches;
}

bool SameFrames(const std::vector<FrameRecord>& a, const std::vector<FrameRecord>& b) {
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k) {
        if (a[k].number != b[k].number || a[k].linecompare != b[k].linecompare ||
            a[k].overscan != b[k].overscan || a[k].current != b[k].current ||
            a[k].hoff != b[k].hoff || a[k].shownline != b[k].shownline)
            return false;
    }
    return true;
}

struct Case {
    const char* name;
    const char* pattern;
    uint8_t casefold, words, regular, animate, strategy;
    bool endfirst;  // End of Text before the search: the walk meets blocks only counted
    int wrap;
    int again;            // Search Again this many times after the search
    size_t heap;          // far memory; 0 for 1 MiB
    const char* before;   // a pattern searched for first, or null
    bool utf8 = false;    // the UTF-8 file, read as UTF-8
    bool detect = false;  // the reading left to the first piece beyond ASCII
};

class PassOver : public SearchFixture, public testing::WithParamInterface<Case> {
protected:
    Outcome Walk(bool passover) {
        const Case& c = GetParam();
        PassOverBlocks(passover);
        Open(c.utf8 ? Utf8PlantedFile() : PlantedFile(), c.heap ? c.heap : 1u << 20, c.wrap,
             c.detect ? TextEncoding::Detect
             : c.utf8 ? TextEncoding::Utf8
                      : TextEncoding::Cp437);
        SearchOptions.casefold = c.casefold;
        SearchOptions.words = c.words;
        SearchOptions.regular = c.regular;
        SearchOptions.animate = c.animate;
        SearchOptions.strategy = c.strategy;
        if (c.endfirst) GoTo(2147483600);
        Outcome out;
        if (c.before) {
            Prompt(c.before);
            SearchCommand(0);
            Note(out);
        }
        frames.clear();
        Prompt(c.pattern);
        SearchCommand(0);
        Note(out);
        for (int k = 0; k < c.again; ++k) {
            SearchCommand(1);
            Note(out);
        }
        TFileMem* fm = state.filemem;
        for (uint32_t b = 0; b < fm->nblocks; ++b) {
            out.offsets.push_back(fm->binfo[b].offset);
            out.firsts.push_back(fm->binfo[b].first);
        }
        out.frames = frames;
        out.passed = blocksPassedOver(fm);
        if (!passover) out.linebyline = MatchesLineByLine(fm, c.pattern);
        PassOverBlocks(true);
        TearDown();
        SetUp();
        return out;
    }
    static void Note(Outcome& out) {
        out.lines.push_back(LastMatch.line);
        out.columns.push_back(LastMatch.column);
        out.current.push_back(currentLine(state.view));
        out.hoff.push_back(state.view->hoff);
        std::vector<uint32_t> slots;
        for (uint32_t s = 0; s < slotsInUse(state.filemem); ++s)
            slots.push_back(state.filemem->bdat[s]->blockno);
        out.slots.push_back(slots);
        out.lastline.push_back(lastline(state.filemem));
    }
};

TEST_P(PassOver, SameAsMakingTheCellsOfEveryBlock) {
    const Outcome want = Walk(false);
    const Outcome got = Walk(true);

    EXPECT_EQ(got.lines, want.lines);
    EXPECT_EQ(got.columns, want.columns);
    EXPECT_EQ(got.current, want.current);
    EXPECT_EQ(got.hoff, want.hoff);
    EXPECT_EQ(got.slots, want.slots);
    EXPECT_EQ(got.offsets, want.offsets);
    EXPECT_EQ(got.firsts, want.firsts);
    EXPECT_EQ(got.lastline, want.lastline);
    EXPECT_TRUE(SameFrames(got.frames, want.frames))
        << want.frames.size() << " frames, " << got.frames.size() << " passing over";
    // A global search forwards meets the matches in the order of the file.
    const Case& c = GetParam();
    if (c.strategy == STRATEGY_GLOBAL_FORWARD && c.before == nullptr) {
        for (size_t k = 0; k < got.lines.size(); ++k) {
            if (want.linebyline.empty()) {
                EXPECT_EQ(got.lines[k], -1) << "command " << k;
                continue;
            }
            const auto& m = want.linebyline[std::min(k, want.linebyline.size() - 1)];
            EXPECT_EQ(got.lines[k], m.first) << "command " << k;
            EXPECT_EQ(got.columns[k], m.second) << "command " << k;
        }
    }
    // Without wrapping the walk did pass over blocks.
    EXPECT_EQ(want.passed, 0u);
    if (GetParam().wrap == 0) {
        EXPECT_GT(got.passed, 0u);
    }
    // The walks went beyond the blocks in memory at the start, or through the whole file.
    EXPECT_GT(std::max(*std::max_element(want.lines.begin(), want.lines.end()),
                       *std::max_element(want.lastline.begin(), want.lastline.end())),
              2000);
}

constexpr uint8_t kFold = SEARCH_CASE, kWords = SEARCH_WORDS, kRegular = SEARCH_REGULAR;

INSTANTIATE_TEST_SUITE_P(
    Patterns, PassOver,
    testing::Values(
        Case{"every zebra forward", "zebra", kFold, 0, 0, 0, STRATEGY_GLOBAL_FORWARD, false, 0, 14},
        Case{"every zebra backward", "zebra", kFold, 0, 0, 0, STRATEGY_GLOBAL_BACKWARD, false, 0,
             14},
        Case{"case matters", "zebra", 0, 0, 0, 0, STRATEGY_GLOBAL_FORWARD, false, 0, 12},
        Case{"capitals, case matters", "ZEBRA", 0, 0, 0, 0, STRATEGY_GLOBAL_FORWARD, false, 0, 2},
        Case{"whole words", "zebra", kFold, kWords, 0, 0, STRATEGY_GLOBAL_FORWARD, false, 0, 12},
        Case{"start of a line", "^zebra", kFold, 0, kRegular, 0, STRATEGY_GLOBAL_FORWARD, false, 0,
             3},
        Case{"end of a line", "zebra$", kFold, 0, kRegular, 0, STRATEGY_GLOBAL_BACKWARD, false, 0,
             3},
        Case{"a literal dot", "z\\.bra", kFold, 0, kRegular, 0, STRATEGY_GLOBAL_FORWARD, false, 0,
             2},
        Case{"a dot for any cell", "z.bra", kFold, 0, 0, 0, STRATEGY_GLOBAL_FORWARD, false, 0, 14},
        Case{"after a NUL", "a@b", kFold, 0, 0, 0, STRATEGY_GLOBAL_BACKWARD, false, 0, 1},
        Case{"nowhere", "quagga", kFold, 0, 0, 0, STRATEGY_GLOBAL_FORWARD, false, 0, 1},
        Case{"nowhere, backward", "quagga", kFold, 0, 0, 0, STRATEGY_GLOBAL_BACKWARD, false, 0, 0},
        Case{"the rarest letter last", "the viewerz", kFold, 0, 0, 0, STRATEGY_GLOBAL_FORWARD,
             false, 0, 1},
        Case{"dots around the rarest letters", ".r.zz.", kFold, 0, 0, 0, STRATEGY_GLOBAL_FORWARD,
             false, 0, 1},
        // A few thousand rows, one a frame, in a heap of five blocks.
        Case{"animated", "zebra", kFold, 0, 0, 1, STRATEGY_GLOBAL_FORWARD, false, 0, 1, 200 << 10},
        Case{"backward after End of Text", "zebra", kFold, 0, 0, 0, STRATEGY_BACKWARD, true, 0, 14},
        Case{"forward after End of Text", "zebra", kFold, 0, 0, 0, STRATEGY_GLOBAL_FORWARD, true, 0,
             14},
        Case{"word wrap", "zebra", kFold, 0, 0, 0, STRATEGY_GLOBAL_FORWARD, false, 2, 12},
        Case{"column wrap, backward", "zebra", kFold, 0, 0, 0, STRATEGY_GLOBAL_BACKWARD, false, 1,
             12},
        // Blocks passed over for the first pattern are still in memory when the walk for the
        // second reaches them: this one may stand in them.
        Case{"another pattern after a miss", "zebra", kFold, 0, 0, 0, STRATEGY_GLOBAL_FORWARD,
             false, 0, 14, 4u << 20, "quagga"},
        // Read as UTF-8: the look-alikes count as the word, the character of no width and the
        // wide ones as no cell and two.
        Case{"UTF-8, every zebra forward", "zebra", kFold, 0, 0, 0, STRATEGY_GLOBAL_FORWARD, false,
             0, 16, 0, nullptr, true},
        Case{"UTF-8, case matters, backward", "zebra", 0, 0, 0, 0, STRATEGY_GLOBAL_BACKWARD, false,
             0, 14, 0, nullptr, true},
        Case{"UTF-8, the code page's letter in either case", "caf\x82", kFold, 0, 0, 0,
             STRATEGY_GLOBAL_FORWARD, false, 0, 5, 0, nullptr, true},
        Case{"UTF-8, quotes as their look-alikes", "\"zebra\"", kFold, 0, 0, 0,
             STRATEGY_GLOBAL_FORWARD, false, 0, 1, 0, nullptr, true},
        Case{"UTF-8, an ellipsis as three dots", "zebra\\.\\.\\.", kFold, 0, kRegular, 0,
             STRATEGY_GLOBAL_FORWARD, false, 0, 1, 0, nullptr, true},
        Case{"UTF-8, from within an ellipsis", "\\.\\. at the start", kFold, 0, kRegular, 0,
             STRATEGY_GLOBAL_FORWARD, false, 0, 1, 0, nullptr, true},
        Case{"UTF-8, whole words after End of Text", "zebra", kFold, kWords, 0, 0,
             STRATEGY_BACKWARD, true, 0, 14, 0, nullptr, true},
        Case{"UTF-8, nowhere", "quagga", kFold, 0, 0, 0, STRATEGY_GLOBAL_FORWARD, false, 0, 1, 0,
             nullptr, true},
        Case{"UTF-8, word wrap", "zebra", kFold, 0, 0, 0, STRATEGY_GLOBAL_FORWARD, false, 2, 12, 0,
             nullptr, true},
        // The reading left open: plain ASCII up to the z with a caron, which the walk meets
        // and reads as UTF-8 from then on, so that it counts as the word.
        Case{"reading decided on the way, every zebra forward", "zebra", kFold, 0, 0, 0,
             STRATEGY_GLOBAL_FORWARD, false, 0, 15, 0, nullptr, false, true},
        Case{"reading decided on the way, nowhere", "quagga", kFold, 0, 0, 0,
             STRATEGY_GLOBAL_FORWARD, false, 0, 1, 0, nullptr, false, true},
        Case{"reading decided on the way, backward after End of Text", "zebra", kFold, 0, 0, 0,
             STRATEGY_BACKWARD, true, 0, 14, 0, nullptr, false, true}),
    [](const testing::TestParamInfo<Case>& param) {
        std::string name = param.param.name;
        for (char& c : name)
            if (!isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

}  // namespace
}  // namespace searchtest
