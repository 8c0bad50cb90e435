// The vector parse against the plain one on random pieces: every scan, wrap mode, block size
// and kind of text, including pieces that fill the cells or the line table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "block_helpers.h"
#include "filemem/block_fill.h"
#include "filemem/parse/line_count.h"
#include "pc/far_heap.h"
#include "reference_parser.h"

namespace {

// Byte mixes that reach different paths: prose, dense control bytes, runs of NULs, nothing but
// line ends, long runs without any, tabs that fill the cells, prose whose only special bytes
// are line ends (packed a chunk at a time), short lines of that kind that fill the table,
// UTF-8 text: characters of every kind, with bytes that are no UTF-8 among them, sparse or dense,
// and source code: short lines indented by tabs, which fill the table a chunk of code at a time.
enum class Mix {
    Prose,
    Dense,
    Nuls,
    LineEnds,
    LongRuns,
    Tabs,
    AnyByte,
    PlainProse,
    ShortLines,
    Utf8Prose,
    Utf8Dense,
    Code,
    Count
};

uint8_t Draw(std::mt19937& rng, Mix mix) {
    std::uniform_int_distribution<int> pct(0, 99);
    int p = pct(rng);
    auto ordinary = [&] {
        return static_cast<uint8_t>(std::uniform_int_distribution<int>(0x20, 0xFF)(rng));
    };
    auto any = [&] {
        return static_cast<uint8_t>(std::uniform_int_distribution<int>(0, 0xFF)(rng));
    };
    static const uint8_t specials[] = {0x00, 0x09, 0x0A, 0x0C, 0x0D, 0x01, 0x1A, 0x1F, ' '};
    auto special = [&] { return specials[std::uniform_int_distribution<int>(0, 8)(rng)]; };
    switch (mix) {
        case Mix::Prose:
            return p < 2 ? '\n' : p < 15 ? ' ' : p < 16 ? '\t' : p < 17 ? '\r' : ordinary();
        case Mix::Dense:
            return p < 50 ? special() : ordinary();
        case Mix::Nuls:
            return p < 90 ? 0 : p < 93 ? '\n' : ordinary();
        case Mix::LineEnds:
            return p < 70 ? '\n' : p < 80 ? '\f' : p < 85 ? '\r' : ordinary();
        case Mix::LongRuns:
            return p < 1 ? special() : ordinary();
        case Mix::Tabs:
            return p < 60 ? '\t' : p < 61 ? '\n' : p < 62 ? '\f' : ordinary();
        case Mix::PlainProse:
            return p < 2 ? '\n' : p < 3 ? '\r' : p < 15 ? ' ' : ordinary();
        case Mix::ShortLines:
            return p < 45 ? '\n' : p < 55 ? '\r' : ordinary();
        default:
            return any();
    }
}

// UTF-8 characters of each kind the parse tells apart, and bytes that are none.
const char* const kUtf8Pieces[] = {
    "\xC3\xA9",     "\xC3\x81",     "\xCF\x80",         "\xE2\x94\x8C", "\xE2\x80\x9C",
    "\xE2\x80\x94", "\xE2\x80\xA6", "\xE2\x82\xAC",     "\xCC\x81",     "\xE2\x80\x8B",
    "\xEF\xBB\xBF", "\xE6\x97\xA5", "\xF0\x9F\x98\x80", "\xE3\x80\x80", "\x80",
    "\xC3",         "\xE2\x80",     "\xF0\x9F\x98",     "\xC0\xAF",     "\xED\xA0\x80",
    "\xFF",         "\xD0\x96",     "\xC2\xA0",         "\xE2\x95\xAE", "\xF4\x90\x80\x80",
};

void AppendUtf8(std::mt19937& rng, std::vector<uint8_t>& piece, bool dense) {
    const int p = std::uniform_int_distribution<int>(0, 99)(rng);
    if (p < (dense ? 60 : 8)) {
        const char* c = kUtf8Pieces[rng() % std::size(kUtf8Pieces)];
        piece.insert(piece.end(), c, c + std::strlen(c));
    } else {
        piece.push_back(Draw(rng, dense ? Mix::Dense : Mix::Prose));
    }
}

// A line of code: its indentation, a statement, now and then a comment after a tab.
void AppendCodeLine(std::mt19937& rng, std::vector<uint8_t>& piece) {
    piece.insert(piece.end(), rng() % 5, '\t');
    for (uint32_t k = rng() % 20; k > 0; --k)
        piece.push_back(static_cast<uint8_t>(std::uniform_int_distribution<int>(0x21, 0x7E)(rng)));
    if (rng() % 5 == 0) piece.insert(piece.end(), {'\t', '/', '*', ' ', 'x', ' ', '*', '/'});
    if (rng() % 20 == 0) piece.push_back('\r');
    piece.push_back('\n');
}

std::vector<uint8_t> Piece(std::mt19937& rng, uint32_t n) {
    std::vector<uint8_t> piece;
    piece.reserve(n + 4);
    Mix mix = static_cast<Mix>(std::uniform_int_distribution<int>(0, int(Mix::Count) - 1)(rng));
    while (piece.size() < n) {
        if (mix == Mix::Utf8Prose || mix == Mix::Utf8Dense)
            AppendUtf8(rng, piece, mix == Mix::Utf8Dense);
        else if (mix == Mix::Code)
            AppendCodeLine(rng, piece);
        else
            piece.push_back(Draw(rng, mix));
    }
    piece.resize(n);  // which may cut a character in two: the next block takes it whole
    return piece;
}

void ExpectSame(const ReferenceBlock& want, const TBlock* got, const std::string& what) {
    ASSERT_EQ(got->nlines, want.fofs.size()) << what;
    EXPECT_EQ(got->used, want.used) << what;
    for (size_t k = 0; k < want.fofs.size(); ++k) {
        ASSERT_EQ(got->fofs[k], want.fofs[k]) << what << " line " << k;
        ASSERT_EQ(got->zlen[k], want.zlen[k]) << what << " line " << k;
    }
    for (size_t q = 0; q < want.dat.size(); ++q)
        ASSERT_EQ(got->dat[q], want.dat[q]) << what << " byte " << q;
}

TEST(CellParserFuzz, EveryScanMatchesThePlainParse) {
    pc::ResetFarHeap(pc::kDefaultFarHeap);
    std::mt19937 rng(20240611);
    const uint16_t sizes[] = {4096, 4097, 5000, 8192, 32766};
    const CellScan scans[] = {CellScan::Best, CellScan::Avx2, CellScan::Sse2, CellScan::Word};
    std::vector<uint8_t> buf(kBlockSize / 2);
    int cases = 0, tablefull = 0, cellsfull = 0, wrapped = 0;
    for (uint16_t size : sizes) {
        TBlock* b = NewTBlock(nullptr, 0, size, buf.data(), 0, false, 0);
        ASSERT_NE(b, nullptr);
        for (int round = 0; round < 300; ++round) {
            uint32_t half = b->size / 2u;
            uint32_t n = std::uniform_int_distribution<uint32_t>(1, half)(rng);
            if (round % 7 == 0) n = std::uniform_int_distribution<uint32_t>(1, 64)(rng);
            std::vector<uint8_t> piece = Piece(rng, n);
            bool last = rng() % 2;
            int wrap = static_cast<int>(rng() % 3);
            int width = round % 3 == 0 ? 80 : static_cast<int>(rng() % 100) + 1;
            const bool utf8 = round % 2 == 1;
            ReferenceBlock want = ReferenceParse(size, piece, last, wrap, width, utf8);
            uint32_t maxlines = b->maxlines;
            tablefull += want.fofs.size() >= maxlines - 2;
            cellsfull += want.fofs.size() == 1 && want.used < n;
            wrapped += wrap != 0 && want.fofs.size() > 1;
            for (CellScan scan : scans) {
                if (!CellScanAvailable(scan)) continue;
                std::fill(buf.begin(), buf.end(), 0xAA);
                std::copy(piece.begin(), piece.end(), buf.begin());
                // What the previous piece left behind must not show through; every other
                // round, neither may cells written over by someone else (all of them here).
                if (round % 2 == 0) {
                    std::fill(b->dat, b->dat + b->size, 0x55);
                    b->dirty = b->size;
                }
                FillBlock(b, 1, buf.data(), static_cast<uint16_t>(n), last, wrap, width, scan,
                          utf8 ? TextEncoding::Utf8 : TextEncoding::Cp437);
                std::string what = std::string(utf8 ? "utf-8 " : "") + "size " +
                                   std::to_string(size) + " round " + std::to_string(round) +
                                   " scan " + std::to_string(static_cast<int>(scan)) + " wrap " +
                                   std::to_string(wrap) + " width " + std::to_string(width);
                ExpectSame(want, b, what);
                if (HasFatalFailure()) return;
                ++cases;
            }
        }
        destroy(b, 1);
    }
    EXPECT_GT(cases, 3000);
    // The random pieces reach the limits of the block, not only its middle.
    EXPECT_GT(tablefull, 50);
    EXPECT_GT(cellsfull, 15);
    EXPECT_GT(wrapped, 200);
}

// Read as UTF-8, the last piece of a file may take no cell at all, or none before its end:
// the line end it is given then stands at the very start of the cells, where it leaves its
// blank as a line feed there does.
TEST(CellParserFuzz, LastPieceThatTakesNoCellMatchesThePlainParse) {
    pc::ResetFarHeap(pc::kDefaultFarHeap);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"combining mark", "\xD6\xA0"},
        {"zero-width space", "\xE2\x80\x8B"},
        {"byte order mark and a mark", "\xEF\xBB\xBF\xCC\x81"},
        {"carriage return and a mark", "\r\xCC\x81"},
    };
    const CellScan scans[] = {CellScan::Best, CellScan::Avx2, CellScan::Sse2, CellScan::Word};
    std::vector<uint8_t> buf(kBlockSize / 2);
    TBlock* b = NewTBlock(nullptr, 0, kBlockSize, buf.data(), 0, false, 0);
    ASSERT_NE(b, nullptr);
    for (const auto& c : cases) {
        const std::vector<uint8_t> piece(c.bytes.begin(), c.bytes.end());
        for (int wrap = 0; wrap < 3; ++wrap) {
            const ReferenceBlock want = ReferenceParse(kBlockSize, piece, true, wrap, 80, true);
            for (CellScan scan : scans) {
                if (!CellScanAvailable(scan)) continue;
                std::fill(b->dat, b->dat + b->size, 0x55);
                b->dirty = b->size;
                std::copy(piece.begin(), piece.end(), buf.begin());
                FillBlock(b, 1, buf.data(), static_cast<uint16_t>(piece.size()), true, wrap, 80,
                          scan, TextEncoding::Utf8);
                ExpectSame(want, b,
                           std::string(c.name) + " wrap " + std::to_string(wrap) + " scan " +
                               std::to_string(static_cast<int>(scan)));
            }
        }
    }
    destroy(b, 1);
}

// Every character of two and three bytes, and the byte sequences that come close to one
// (overlong forms, surrogates, a lead followed by too few continuations or by another lead, a
// lead beyond Unicode), among short runs of ASCII and line ends, parsed piece after piece as a
// file is: each block as the plain parse makes it.
std::vector<uint8_t> EveryShortCharacter(std::mt19937& rng) {
    std::vector<uint8_t> text;
    auto ascii = [&] {
        for (uint32_t k = rng() % 4; k > 0; --k) text.push_back("ab \n"[rng() % 4]);
    };
    for (char32_t cp = 0x80; cp < 0x10000; ++cp) {
        // Surrogates too: bytes that are no character.
        if (cp < 0x800) {
            text.insert(text.end(), {static_cast<uint8_t>(0xC0 | cp >> 6),
                                     static_cast<uint8_t>(0x80 | (cp & 0x3F))});
        } else {
            text.insert(text.end(), {static_cast<uint8_t>(0xE0 | cp >> 12),
                                     static_cast<uint8_t>(0x80 | (cp >> 6 & 0x3F)),
                                     static_cast<uint8_t>(0x80 | (cp & 0x3F))});
        }
        ascii();
    }
    const uint8_t seconds[] = {0x20, 0x41, 0x7F, 0x80, 0x8F, 0x90,
                               0x9F, 0xA0, 0xBF, 0xC0, 0xC3, 0xE2};
    for (uint32_t lead = 0x80; lead <= 0xFF; ++lead)
        for (uint8_t second : seconds)
            for (uint8_t third : seconds) {
                text.insert(text.end(), {static_cast<uint8_t>(lead), second, third});
                ascii();
            }
    return text;
}

// The text parsed piece after piece as the file memory parses it, read as UTF-8: each block
// as the plain parse makes it, with every scan.
void ExpectUtf8AsThePlainParse(const std::vector<uint8_t>& text) {
    pc::ResetFarHeap(pc::kDefaultFarHeap);
    const CellScan scans[] = {CellScan::Avx2, CellScan::Sse2, CellScan::Word};
    std::vector<uint8_t> buf(kBlockSize / 2);
    TBlock* b = NewTBlock(nullptr, 0, kBlockSize, buf.data(), 0, false, 0);
    ASSERT_NE(b, nullptr);
    int blocks = 0;
    for (size_t p = 0; p < text.size(); ++blocks) {
        const size_t n = std::min<size_t>(kBlockSize / 2, text.size() - p);
        const std::vector<uint8_t> piece(text.begin() + static_cast<ptrdiff_t>(p),
                                         text.begin() + static_cast<ptrdiff_t>(p + n));
        const bool last = p + n == text.size();
        const ReferenceBlock want = ReferenceParse(kBlockSize, piece, last, 0, 80, true);
        for (CellScan scan : scans) {
            if (!CellScanAvailable(scan)) continue;
            std::copy(piece.begin(), piece.end(), buf.begin());
            FillBlock(b, 1, buf.data(), static_cast<uint16_t>(n), last, 0, 80, scan,
                      TextEncoding::Utf8);
            ExpectSame(
                want, b,
                "offset " + std::to_string(p) + " scan " + std::to_string(static_cast<int>(scan)));
            if (::testing::Test::HasFatalFailure()) return;
        }
        ASSERT_GT(want.used, 0u);
        p += want.used;
    }
    destroy(b, 1);
    EXPECT_GT(blocks, 20);
}

TEST(CellParserFuzz, EveryShortCharacterMatchesThePlainParse) {
    std::mt19937 rng(20261222);
    ExpectUtf8AsThePlainParse(EveryShortCharacter(rng));
}

// Runs of characters of two bytes, one to twenty long, through every one of them in turn (the
// marks of no width and the soft hyphen among them), each run ended by what may end one: a
// blank, a line end, a tab, a letter, a character of three bytes, an overlong form, a stray
// continuation byte, a first byte without its second.
TEST(CellParserFuzz, RunsOfTwoByteCharactersMatchThePlainParse) {
    std::mt19937 rng(20270104);
    const std::vector<std::vector<uint8_t>> ends = {
        {' '}, {'\n'}, {'\t'}, {'a'}, {0xE2, 0x80, 0x94}, {0xC1, 0x81}, {0x80}, {0xD0, 'x'}};
    std::vector<uint8_t> text;
    char32_t cp = 0x80;
    for (int round = 0; round < 24; ++round) {
        for (uint32_t length = 1; length <= 20; ++length) {
            for (int k = 0; k < 40; ++k) {
                for (uint32_t c = 0; c < length; ++c) {
                    text.push_back(static_cast<uint8_t>(0xC0 | cp >> 6));
                    text.push_back(static_cast<uint8_t>(0x80 | (cp & 0x3F)));
                    cp = cp + 1 < 0x800 ? cp + 1 : 0x80;
                }
                const std::vector<uint8_t>& end = ends[rng() % ends.size()];
                text.insert(text.end(), end.begin(), end.end());
            }
        }
    }
    ExpectUtf8AsThePlainParse(text);
}

// The count that End of Text makes of the blocks it passes over: the lines and bytes used of the
// plain parse without wrapping, or no answer for a piece with a tab.
TEST(CellParserFuzz, LineCountMatchesThePlainParse) {
    std::mt19937 rng(20250101);
    const uint16_t sizes[] = {4096, 4097, 5000, 32766};
    const CellScan scans[] = {CellScan::Best, CellScan::Avx2, CellScan::Sse2, CellScan::Word};
    int counted = 0, marked = 0, tablefull = 0, endline = 0;
    for (uint16_t size : sizes) {
        for (int round = 0; round < 600; ++round) {
            const uint32_t half = (size & ~1u) / 2u;
            uint32_t n = std::uniform_int_distribution<uint32_t>(1, half)(rng);
            if (round % 5 == 0) n = half;  // a full piece: the cells may fill exactly
            if (round % 7 == 0) n = std::uniform_int_distribution<uint32_t>(1, 200)(rng);
            std::vector<uint8_t> piece = Piece(rng, n);
            if (round % 3 == 0)  // tabs are what the count cannot follow: most pieces have none
                for (auto& c : piece) c = c == '\t' ? 'x' : c;
            const bool last = rng() % 2;
            const ReferenceBlock want = ReferenceParse(size, piece, last, 0, 80);
            const bool hastab = std::find(piece.begin(), piece.end(), '\t') != piece.end();
            for (CellScan scan : scans) {
                LineCount got{};
                const std::string what = "size " + std::to_string(size) + " round " +
                                         std::to_string(round) + " scan " +
                                         std::to_string(static_cast<int>(scan));
                if (!CountLines(size, piece.data(), static_cast<uint16_t>(n), last, &got, scan)) {
                    EXPECT_TRUE(hastab) << what << ": no count for a piece without a tab";
                    continue;
                }
                ASSERT_EQ(got.nlines, want.fofs.size()) << what;
                ASSERT_EQ(got.used, want.used) << what;
                ++counted;
            }
            // From the line and form feeds of the whole piece, as the search's sieve counts
            // them beside its pass: the same where it answers.
            if (!hastab) {
                LineCount got{};
                const auto lfs =
                    static_cast<uint32_t>(std::count(piece.begin(), piece.end(), '\n'));
                const auto ffs =
                    static_cast<uint32_t>(std::count(piece.begin(), piece.end(), '\f'));
                if (CountLinesByLineMarks(size, piece.data(), static_cast<uint16_t>(n), last, lfs,
                                          ffs, &got)) {
                    ASSERT_EQ(got.nlines, want.fofs.size()) << "from the marks, round " << round;
                    ASSERT_EQ(got.used, want.used) << "from the marks, round " << round;
                    ++marked;
                }
            }
            tablefull += want.fofs.size() >= size / 64u - 2;
            endline += last && piece.back() != '\n' && want.used == n;
        }
    }
    EXPECT_GT(counted, 4000);
    EXPECT_GT(marked, 500);
    EXPECT_GT(tablefull, 50);
    EXPECT_GT(endline, 50);
}

std::string Repeat(const std::string& s, int times) {
    std::string out;
    for (int k = 0; k < times; ++k) out += s;
    return out;
}

// The edges where the count must stop as the parse stops: cells that fill exactly at the end
// of the piece (with and without the blank a leading line feed leaves), a form feed with no
// room after it, a table that fills on a line feed or on a form feed; prose near those ends.
TEST(CellParserFuzz, LineCountStopsWhereTheParseStops) {
    struct Case {
        const char* name;
        uint16_t size;
        std::string piece;
        bool last;
    };
    const std::string x2048(2048, 'x');
    const Case cases[] = {
        {"cells fill at the end", 4096, x2048, true},
        {"cells fill after a leading line feed", 4096, "\n" + x2048.substr(1), true},
        {"carriage return leaves a blank", 4096, "\r" + x2048.substr(1), true},
        {"form feed without room", 4096, x2048.substr(1) + "\f", false},
        {"form feed as the last byte", 4096, x2048.substr(2) + "\f\n", false},
        {"table fills on a line feed", 32766, std::string(600, '\n'), false},
        {"table fills on a form feed", 4096, std::string(60, '\n') + "\f\f\f\n", false},
        {"no line end in a middle piece", 5000, std::string(2500, 'y'), false},
        {"line end added to the last piece", 5000, "ab\ncd", true},
        // Prose with no special byte but line ends, counted at once where the table and the
        // cells stay clear of their ends, and byte by byte near them.
        {"prose lines, table nearly full", 4096, Repeat("ab\n", 60), false},
        {"prose lines, the last one added", 4096, Repeat("ab\n", 60) + "cd", true},
        {"prose lines, table full", 4096, Repeat("ab\n", 62), false},
        {"prose lines beyond the table", 4096, Repeat("ab\r\n", 70), false},
        {"a prose line short of the cells", 4096, std::string(2045, 'x') + "\n", true},
        {"a prose line that fills the cells", 4096, std::string(2047, 'x') + "\n", false},
        {"returns take no cell", 4096, std::string(2040, 'x') + "\r\r\r\r\r\r\r\n", false},
        {"a leading line feed's blank", 4096, "\n" + std::string(2045, 'x') + "\n", false},
        {"a leading line feed's blank fills the cells", 4096, "\n" + std::string(2047, 'x'), true},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> piece = Bytes(c.piece);
        const ReferenceBlock want = ReferenceParse(c.size, piece, c.last, 0, 80);
        for (CellScan scan : {CellScan::Best, CellScan::Sse2, CellScan::Word}) {
            if (!CellScanAvailable(scan)) continue;
            LineCount got{};
            ASSERT_TRUE(CountLines(c.size, piece.data(), static_cast<uint16_t>(piece.size()),
                                   c.last, &got, scan))
                << c.name;
            EXPECT_EQ(got.nlines, want.fofs.size()) << c.name;
            EXPECT_EQ(got.used, want.used) << c.name;
        }
    }
}

// Text with a tab here and there, form feeds and other control bytes is counted at once too,
// read either way, where the cells the tabs may reach stay clear of the end of dat; where they
// may not, the count declines or agrees with the parse, which stops where the tabs fill the
// cells.
TEST(CellParserFuzz, LineCountTakesTabsWhereTheirCellsStayClear) {
    struct Case {
        const char* name;
        uint16_t size;
        std::string piece;
        bool last, counted;
    };
    const std::string line = "\tint x;\t// a tab or two\n";
    const std::string utf8 = "\tGr\xC3\xBC\xC3\x9F\xE2\x80\x94\xD0\x96\xE3\x81\x82\n";
    const Case cases[] = {
        {"a few tabs", 32766, Repeat(line, 40), false, true},
        {"a few tabs, the last line added", 32766, Repeat(line, 40) + "\tend", true, true},
        {"tabs and UTF-8", 32766, Repeat(utf8, 60), false, true},
        {"tabs and carriage returns", 32766, Repeat("a\tb\r\n", 300), false, true},
        {"short lines with tabs: the table fills first", 32766, Repeat("\tx\n", 600), false, true},
        {"short lines with tabs, then control bytes", 32766,
         Repeat("\tx\n", 300) + Repeat("\x01\ty\n", 300), false, true},
        {"form feeds between lines", 32766, Repeat("page\n\f\tline\n", 100), false, true},
        {"a form feed ends the last piece", 32766, Repeat("page\n\f", 100), true, true},
        {"form feeds and other control bytes", 32766,
         Repeat(std::string("\x01\f\x1B[m\0\n", 7), 100), false, true},
        {"a form feed but no line feed", 32766, std::string(300, 'x') + "\f" + "tail", false,
         false},
        // Prose whose one tab or form feed comes long after its first bytes, or among its last.
        {"a form feed deep in prose", 32766,
         Repeat("some prose\n", 600) + "\f" + Repeat("more prose\n", 300), false, true},
        {"a tab deep in prose", 32766,
         Repeat("some prose\n", 600) + "\t" + Repeat("more prose\n", 300), false, true},
        {"a form feed among the last bytes", 32766, Repeat("some prose\n", 900) + "ab\fcd\n", false,
         true},
        {"a tab among the last bytes", 32766, Repeat("some prose\n", 900) + "ab\tcd", true, true},
        // 1,800 bytes in 2,048 cells, but 200 tabs reach 8 cells each: the cells fill first.
        {"tabs that fill the cells", 4096, std::string(200, '\t') + std::string(1599, 'x') + "\n",
         false, false},
        {"tabs on the edge", 4096, std::string(40, '\t') + std::string(1700, 'x') + "\n", false,
         false},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> piece = Bytes(c.piece);
        for (bool asutf8 : {false, true}) {
            const ReferenceBlock want = ReferenceParse(c.size, piece, c.last, 0, 80, asutf8);
            for (CellScan scan : {CellScan::Best, CellScan::Avx2, CellScan::Sse2}) {
                if (!CellScanAvailable(scan)) continue;
                LineCount got{};
                const bool counted =
                    CountLines(c.size, piece.data(), static_cast<uint16_t>(piece.size()), c.last,
                               &got, scan, asutf8);
                if (c.counted) {
                    EXPECT_TRUE(counted) << c.name;
                }
                if (!counted) continue;
                EXPECT_EQ(got.nlines, want.fofs.size()) << c.name;
                EXPECT_EQ(got.used, want.used) << c.name;
            }
        }
    }
}

}  // namespace
