// UTF-8 text through the block parse: each character its code page 437 cells, as a terminal
// would place them; and the three ways of reading a file (detected, code page 437, UTF-8)
// through the file memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/program_state.h"
#include "block_helpers.h"
#include "file_fixtures.h"
#include "filemem/block_fill.h"
#include "filemem/file_memory_reload.h"
#include "filemem/text_encoding.h"
#include "pc/far_heap.h"

namespace {

// A piece read as UTF-8 into a block of its own.
struct Utf8Block {
    std::vector<uint8_t> buf;
    TBlock* block;
    Utf8Block(const std::string& bytes, bool last, int wrap = 0, int width = 80)
        : buf(bytes.begin(), bytes.end()) {
        buf.resize(std::max<size_t>(buf.size(), kBlockSize / 2));
        block = NewTBlock(nullptr, 0, kBlockSize, buf.data(), 0, false, 0);
        FillBlock(block, 0, buf.data(), static_cast<uint16_t>(bytes.size()), last, wrap, width,
                  CellScan::Best, TextEncoding::Utf8);
    }
    ~Utf8Block() { destroy(block, 1); }
};

struct Case {
    const char* name;
    std::string utf8;
    std::string chars;  // the cells' characters (code page 437)
    std::string attrs;  // 't' ordinary, 'c' control colour
};

class Utf8Cells : public testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        state.screen = SCREEN_GEOMETRY;
        pc::ResetFarHeap(pc::kDefaultFarHeap);
    }
};

TEST_P(Utf8Cells, EachCharacterGivesItsCells) {
    const Case& c = GetParam();
    Utf8Block b(c.utf8 + "\n", false);
    ASSERT_EQ(b.block->nlines, 1);
    EXPECT_EQ(Chars(line(b.block, 0)), c.chars);
    EXPECT_EQ(Attrs(line(b.block, 0)), c.attrs);
    EXPECT_EQ(b.block->used, c.utf8.size() + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, Utf8Cells,
    testing::Values(
        Case{"Mapped", "Andr\xC3\xA9s", "Andr\x82s", "tttttt"},
        Case{"BoxDrawing", "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90", "\xDA\xC4\xBF", "ttt"},
        Case{"LookAlike", "\xE2\x80\x9Cok\xE2\x80\x9D \xE2\x80\x94 x", "\"ok\" - x", "tttttttt"},
        Case{"Ellipsis", "so\xE2\x80\xA6", "so...", "ttttt"},
        Case{"Replacement", "5\xE2\x82\xAC", "5\xFE", "tc"},
        Case{"Combining", "e\xCC\x81t\xC3\xA9", "et\x82", "ttt"},
        Case{"ZeroWidth",
             "a\xE2\x80\x8B"
             "b\xE2\x80\x8D"
             "c",
             "abc", "ttt"},
        Case{"Wide",
             "a\xE6\x97\xA5"
             "b",
             "a\xFE\xFE"
             "b",
             "tcct"},
        Case{"WideKeepsTabStops", "\xE6\x97\xA5\xE6\x97\xA5\tx", "\xFE\xFE\xFE\xFE\x1A   x",
             "ccccctttt"},
        Case{"InvalidBytesAsCodePage437", "caf\xE9 \x80\xC9", "caf\xE9 \x80\xC9", "ttttttt"},
        Case{"ByteOrderMark",
             "\xEF\xBB\xBF"
             "abc",
             "abc", "ttt"},
        Case{"ControlBytesAsBefore",
             "a\x01"
             "b",
             "a\x01"
             "b",
             "tct"}),
    [](const testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

TEST(Utf8Block, CharacterCutByThePieceWaitsForTheNextBlock) {
    state.screen = SCREEN_GEOMETRY;
    pc::ResetFarHeap(pc::kDefaultFarHeap);
    // A middle piece of one long line whose end cuts "é" after its first byte.
    std::string piece(kBlockSize / 2 - 1, 'x');
    piece += "\xC3";
    Utf8Block b(piece, false);
    EXPECT_EQ(b.block->used, piece.size() - 1) << "the cut character is left for the next block";
    EXPECT_EQ(Chars(line(b.block, 0)), std::string(piece.size() - 1, 'x'));
    // The file's last piece cut the same way shows the byte as it is, and so does a piece
    // that holds nothing before the cut character: every block takes a byte at least.
    Utf8Block end("ab\xC3", true);
    EXPECT_EQ(Chars(line(end.block, 0)), "ab\xC3");
    Utf8Block alone("\xE2\x80", false);
    EXPECT_EQ(alone.block->used, 2);
    EXPECT_EQ(Chars(line(alone.block, 0)), "\xE2\x80");
}

TEST(Utf8Block, WrappingCountsCells) {
    state.screen = SCREEN_GEOMETRY;
    pc::ResetFarHeap(pc::kDefaultFarHeap);
    std::string text;
    for (int k = 0; k < 100; ++k) text += "\xC3\xA9";  // 200 bytes, 100 cells
    Utf8Block b(text + "\n", false, 1, 80);
    ASSERT_EQ(b.block->nlines, 2);
    EXPECT_EQ(line(b.block, 0).len, 160);
    EXPECT_EQ(line(b.block, 1).len, 40);
}

TEST(Utf8Reading, DetectedFromTheFirstPiece) {
    const struct {
        const char* name;
        std::string piece;
        bool last;
        TextEncoding want;
    } cases[] = {
        {"plain ASCII", "hello\nworld\n", false, TextEncoding::Cp437},
        {"UTF-8 beyond ASCII", "caf\xC3\xA9\n", false, TextEncoding::Utf8},
        {"byte order mark alone", "\xEF\xBB\xBFhi\n", false, TextEncoding::Utf8},
        {"code page 437 box drawing", "\xC9\xCD\xCD\xBB\n\xBA  \xBA\n", false, TextEncoding::Cp437},
        {"UTF-8 with one stray byte", "caf\xC3\xA9 \xE9t\xE9\n", false, TextEncoding::Cp437},
        {"character cut by the piece", "caf\xC3\xA9 na\xC3", false, TextEncoding::Utf8},
        {"file ending inside a character", "caf\xC3\xA9 na\xC3", true, TextEncoding::Cp437},
    };
    for (const auto& c : cases) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(c.piece.data());
        EXPECT_EQ(DetectEncoding(bytes, c.piece.size(), c.last), c.want) << c.name;
    }
}

// The three settings on the same two files: what the first line shows.
TEST(Utf8Reading, TheThreeSettings) {
    state.screen = SCREEN_GEOMETRY;
    const TempFile utf8("Andr\xC3\xA9s \xE2\x80\x94 caf\xC3\xA9\n");
    const TempFile box("\xC9\xCD\xBB\n\xC8\xCD\xBC\n");
    const struct {
        const TempFile* file;
        TextEncoding encoding;
        std::string first;
        TextEncoding decided;
    } cases[] = {
        {&utf8, TextEncoding::Detect, "Andr\x82s - caf\x82", TextEncoding::Utf8},
        {&utf8, TextEncoding::Utf8, "Andr\x82s - caf\x82", TextEncoding::Utf8},
        {&utf8, TextEncoding::Cp437, "Andr\xC3\xA9s \xE2\x80\x94 caf\xC3\xA9", TextEncoding::Cp437},
        {&box, TextEncoding::Detect, "\xC9\xCD\xBB", TextEncoding::Cp437},
        {&box, TextEncoding::Cp437, "\xC9\xCD\xBB", TextEncoding::Cp437},
        // Forced to UTF-8, a byte that is none shows as itself, but two of these happen to be
        // a character (U+037B) the code page lacks.
        {&box, TextEncoding::Utf8, "\xC9\xFE", TextEncoding::Utf8},
    };
    for (const auto& c : cases) {
        pc::ResetFarHeap(pc::kDefaultFarHeap);
        TFileMem* fm = NewTFileMem(nullptr, c.file->fd(), 25, 0, kBlockSize, c.encoding);
        EXPECT_EQ(Chars(fetchLine(fm, 1)), c.first);
        EXPECT_EQ(encodingOf(fm), c.decided);
        destroy(fm, 1);
    }
    pc::ResetFarHeap(pc::kDefaultFarHeap);
}

// A Debian changelog: plain ASCII for many pieces, then a name with an accent. The reading is
// decided on the first piece beyond ASCII, not on the first piece.
TEST(Utf8Reading, DecidedOnTheFirstPieceBeyondAscii) {
    state.screen = SCREEN_GEOMETRY;
    std::string text;
    for (int k = 0; text.size() < 40000; ++k) text += "  * Entry " + std::to_string(k) + ".\n";
    const int ascii = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    text += " -- Andr\xC3\xA9s <a@b.c>\n";
    const TempFile file(text);
    for (int wrap : {0, 2}) {
        for (bool skim : {false, true}) {
            pc::ResetFarHeap(skim ? HeapForSlots(2) : pc::kDefaultFarHeap);
            TFileMem* fm =
                OpenTFileMem(nullptr, file.fd(), 25, wrap, kBlockSize, TextEncoding::Detect);
            EXPECT_EQ(Chars(fetchLine(fm, 1)), "  * Entry 0.");
            EXPECT_EQ(encodingOf(fm), TextEncoding::Detect)
                << "undecided while the text is plain ASCII";
            // End of Text counts the blocks it passes over; the last is still read as it shows.
            if (skim) seekLine(fm, ascii + 1);
            EXPECT_EQ(Chars(fetchLine(fm, ascii + 1)), " -- Andr\x82s <a@b.c>");
            EXPECT_EQ(encodingOf(fm), TextEncoding::Utf8);
            // The lines before it read as they did.
            EXPECT_EQ(Chars(fetchLine(fm, 1)), "  * Entry 0.");
            destroy(fm, 1);
        }
    }
    pc::ResetFarHeap(pc::kDefaultFarHeap);
}

}  // namespace
