// A pager's input through the block parse: colour escapes and man's overstrikes become the
// cells' colours and take no cells; other escapes and backspaces show as control characters;
// tabs and wrapping count the cells that show.
#include "filemem/parse/escape_parse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/program_state.h"
#include "block_helpers.h"
#include "file_fixtures.h"
#include "filemem/block_fill.h"
#include "filemem/file_memory_reload.h"
#include "filemem/parse/overstrike.h"
#include "filemem/parse/sgr_colours.h"
#include "pc/far_heap.h"

namespace {

struct EscBlock {
    std::vector<uint8_t> buf;
    TBlock* block;
    EscBlock(const std::string& bytes, TextEncoding encoding, bool escapes, int wrap = 0,
             int width = 80)
        : buf(bytes.begin(), bytes.end()) {
        buf.resize(std::max<size_t>(buf.size(), kBlockSize / 2));
        block = NewTBlock(nullptr, 0, kBlockSize, buf.data(), 0, false, 0);
        FillBlock(block, 0, buf.data(), static_cast<uint16_t>(bytes.size()), true, wrap, width,
                  CellScan::Best, encoding, escapes);
    }
    ~EscBlock() { destroy(block, 1); }
};

std::string AttrBytes(LineRef ref) {
    std::string s;
    for (int32_t k = 0; k + 1 < ref.len; k += 2) s += static_cast<char>(ref.text[k + 1]);
    return s;
}

struct EscCase {
    const char* name;
    std::string bytes;  // one line
    std::string chars;
    std::string attrs;  // one byte a cell
};

class EscapedLine : public testing::TestWithParam<EscCase> {
protected:
    void SetUp() override {
        state.screen = SCREEN_GEOMETRY;
        pc::ResetFarHeap(pc::kDefaultFarHeap);
    }
};

TEST_P(EscapedLine, GivesItsCellsAndColours) {
    const EscCase& c = GetParam();
    for (TextEncoding encoding : {TextEncoding::Cp437, TextEncoding::Utf8}) {
        EscBlock b(c.bytes + "\n", encoding, true);
        ASSERT_EQ(b.block->nlines, 1);
        EXPECT_EQ(Chars(line(b.block, 0)), c.chars);
        EXPECT_EQ(AttrBytes(line(b.block, 0)), c.attrs);
        EXPECT_EQ(b.block->used, c.bytes.size() + 1);
    }
}

constexpr char T = TEXT_ATTR, C = CTRL_ATTR;
const std::string E = "\x1B[";
std::string Of(char attr, size_t n) {
    return std::string(n, attr);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, EscapedLine,
    testing::Values(EscCase{"Plain", "abc", "abc", Of(T, 3)},
                    EscCase{"GitCommit", E + "33mcommit 1a2b" + E + "m x", "commit 1a2b x",
                            Of(0x0E, 11) + Of(T, 2)},
                    EscCase{"ColourBeforeTab", E + "31ma\tb", "a\x1A      b",
                            std::string(1, 0x04) + C + Of(0x04, 7)},
                    EscCase{"TabStopsCountShownCells", E + "1mab" + E + "0m\tx", "ab\x1A     x",
                            Of(0x0B, 2) + C + Of(T, 6)},
                    EscCase{"ClearScreenShowsAsControl", E + "2Jx", "\x1B[2Jx",
                            std::string(1, C) + Of(T, 4)},
                    EscCase{"OscTitleShowsAsControl", "\x1B]0;t\x07x", "\x1B]0;t\x07x",
                            std::string(1, C) + Of(T, 4) + C + T},
                    EscCase{"EscAtTheEnd", "ab\x1B", "ab\x1B", Of(T, 2) + C},
                    EscCase{"CutSequence", "ab" + E + "1;3", "ab\x1B[1;3", Of(T, 2) + C + Of(T, 4)},
                    EscCase{"Bold", "N\bNA\bAM\bME\bE", "NAME", Of(0x0B, 4)},
                    EscCase{"Underline", "_\bf_\bi_\bl_\be", "file", Of(UNDERLINE_COLOUR, 4)},
                    EscCase{"UnderscoreAfter", "f\b_", "f", Of(UNDERLINE_COLOUR, 1)},
                    EscCase{"BoldUnderline", "_\bx\bx", "x", Of(UNDERLINE_COLOUR | 8, 1)},
                    EscCase{"BoldUnderscore", "_\b_", "_", Of(0x0B, 1)},
                    EscCase{"OtherBackspace", "a\bb", "a\bb", std::string(1, T) + C + T},
                    EscCase{"BackspaceFirst", "\bb", "\bb", std::string(1, C) + T},
                    EscCase{"BackspaceLast", "a\b", "a\b", std::string(1, T) + C},
                    EscCase{"BackspaceBeforeTab", "a\b\t", "a\b\x1A     ",
                            std::string(1, T) + C + C + Of(T, 5)},
                    EscCase{"BoldInColour", E + "32ma\ba", "a", Of(0x0A, 1)}));

TEST(EscapedUtf8, OverstruckCharactersOfSeveralBytes) {
    state.screen = SCREEN_GEOMETRY;
    pc::ResetFarHeap(pc::kDefaultFarHeap);
    EscBlock b("\xC3\xA9\b\xC3\xA9_\b\xC3\xBC\n", TextEncoding::Utf8, true);
    ASSERT_EQ(b.block->nlines, 1);
    EXPECT_EQ(Chars(line(b.block, 0)), "\x82\x81");
    EXPECT_EQ(AttrBytes(line(b.block, 0)), (std::string{0x0B, UNDERLINE_COLOUR}));
}

// Each line of the file starts in the default colours, whatever the line before left.
TEST(EscapedLines, EachLineStartsInTheDefaultColours) {
    state.screen = SCREEN_GEOMETRY;
    pc::ResetFarHeap(pc::kDefaultFarHeap);
    EscBlock b(E + "31mred\nplain\n" + E + "44m\fx\n", TextEncoding::Cp437, true);
    ASSERT_EQ(b.block->nlines, 5);
    EXPECT_EQ(AttrBytes(line(b.block, 0)), Of(0x04, 3));
    EXPECT_EQ(AttrBytes(line(b.block, 1)), Of(T, 5));
    EXPECT_EQ(Chars(line(b.block, 3)), "\f");
    EXPECT_EQ(AttrBytes(line(b.block, 4)), Of(T, 1));
}

// A block that begins with line ends shows its lines as their bytes say: no blank before them.
TEST(EscapedLines, LeadingLineEndsLeaveNoBlank) {
    state.screen = SCREEN_GEOMETRY;
    pc::ResetFarHeap(pc::kDefaultFarHeap);
    EscBlock b("\r\n\n" + E + "1mab\n", TextEncoding::Cp437, true);
    ASSERT_EQ(b.block->nlines, 3);
    EXPECT_EQ(Chars(line(b.block, 0)), "");
    EXPECT_EQ(Chars(line(b.block, 1)), "");
    EXPECT_EQ(Chars(line(b.block, 2)), "ab");
}

// Without the switch the bytes are control characters as ever.
TEST(EscapedLines, WithoutTheSwitchEscapesAreControlCharacters) {
    state.screen = SCREEN_GEOMETRY;
    pc::ResetFarHeap(pc::kDefaultFarHeap);
    EscBlock b(E + "1mN\bN\n", TextEncoding::Cp437, false);
    EXPECT_EQ(Chars(line(b.block, 0)), "\x1B[1mN\bN");
    EXPECT_EQ(Attrs(line(b.block, 0)), "cttttct");
}

// Wrapping cuts where the cells that show reach the width, not the bytes.
TEST(EscapedLines, WrappingCountsTheCellsThatShow) {
    state.screen = SCREEN_GEOMETRY;
    pc::ResetFarHeap(pc::kDefaultFarHeap);
    std::string text;
    for (int k = 0; k < 12; ++k) text += E + "3" + std::to_string(k % 8) + "m" + "abcde";
    EscBlock b(text + "\n", TextEncoding::Cp437, true, 1, 20);
    ASSERT_EQ(b.block->nlines, 3);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(Chars(line(b.block, k)), "abcdeabcdeabcdeabcde");
}

TEST(Overstrikes, WhatABackspaceMakesOfTwoCharacters) {
    struct Pair {
        std::string before, after;
        Overstrike kind;
    };
    const Pair pairs[] = {
        {"a", "a", Overstrike::Bold},
        {"_", "a", Overstrike::Underline},
        {"a", "_", Overstrike::Underline},
        {"_", "_", Overstrike::Bold},
        {"a", "b", Overstrike::None},
        {"+", "o", Overstrike::None},
        {"\xC3\xA9", "\xC3\xA9", Overstrike::Bold},
        {"\xC3\xA9", "\xC3\xA8", Overstrike::None},
        {"", "a", Overstrike::None},
    };
    for (const Pair& p : pairs) {
        const auto* a = reinterpret_cast<const uint8_t*>(p.before.data());
        const auto* b = reinterpret_cast<const uint8_t*>(p.after.data());
        EXPECT_EQ(OverstrikeOf(a, static_cast<uint32_t>(p.before.size()), b,
                               static_cast<uint32_t>(p.after.size())),
                  p.kind)
            << p.before << " BS " << p.after;
    }
}

// A walk that looks for text passes over the blocks that cannot hold it, judged from their
// bytes: a block whose colour escapes cut the word apart must still be looked at, since the
// word shows whole.
TEST(EscapedFile, TheSearchWalkFindsAWordThatEscapesCutApart) {
    state.screen = SCREEN_GEOMETRY;
    std::string text;
    for (int k = 0; text.size() < (1u << 20); ++k)
        text += "an ordinary line " + std::to_string(k) + "\n";
    int32_t want = static_cast<int32_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    text += "the re" + E + "1mdwo" + E + "0mrd\n";
    for (int k = 0; k < 3000; ++k) text += "after " + std::to_string(k) + "\n";
    const TempFile file(text);
    CellRun run{};
    const std::string word = "redword";
    run.n = static_cast<uint8_t>(word.size());
    for (size_t k = 0; k < word.size(); ++k) run.a[k] = run.b[k] = static_cast<uint8_t>(word[k]);
    pc::ResetFarHeap(HeapForSlots(4));  // the blocks walked over are read as the walk goes
    TFileMem* fm = OpenTFileMem(nullptr, file.fd(), 25, 0, kBlockSize, TextEncoding::Cp437, true);
    int32_t found = 0;
    for (int32_t l = 1; found == 0;) {
        const WalkBlock w = walkBlockOf(fm, l, &run);
        if (w.count == 0) break;
        for (uint32_t k = 0; w.block && k < w.count && found == 0; ++k)
            if (Chars(line(w.block, static_cast<uint32_t>(l - w.first) + k)).find(word) !=
                std::string::npos)
                found = l + static_cast<int32_t>(k);
        l = w.first + static_cast<int32_t>(w.count);
    }
    endWalk(fm);
    EXPECT_EQ(found, want);
    EXPECT_GT(blocksPassedOver(fm), 0u) << "the blocks without the word are passed over";
    destroy(fm, 1);
    pc::ResetFarHeap(pc::kDefaultFarHeap);
}

}  // namespace
