// The sieve that tells from a piece's bytes whether its cells can hold a run of cells: a table
// of what each kind of byte makes of a run, read as code page 437 and as UTF-8, with every
// scan, held against the cells the block parse makes of the same piece wherever the sieve says
// that the run cannot be there.
#include "filemem/parse/piece_sieve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "block_helpers.h"

namespace {

// A run written as text, one cell a character: '?' stands for any character. With fold, a
// letter stands for itself in either case.
CellRun Cells(const std::string& cells, bool fold = false) {
    CellRun run{};
    for (const char c : cells) {
        const auto ch = static_cast<uint8_t>(c);
        const int k = run.n++;
        run.any[k] = c == '?';
        run.a[k] = fold ? static_cast<uint8_t>(std::toupper(ch)) : ch;
        run.b[k] = fold ? static_cast<uint8_t>(std::tolower(ch)) : ch;
    }
    return run;
}

bool Accepts(const CellRun& run, int k, char c) {
    const auto ch = static_cast<uint8_t>(c);
    return run.any[k] || ch == run.a[k] || ch == run.b[k];
}

// Whether a line of the block holds the run, cell after cell.
bool LinesHold(const std::vector<std::string>& lines, const CellRun& run) {
    for (const std::string& line : lines) {
        for (size_t at = 0; at + run.n <= line.size(); ++at) {
            int k = 0;
            while (k < run.n && Accepts(run, k, line[at + static_cast<size_t>(k)])) ++k;
            if (k == run.n) return true;
        }
    }
    return false;
}

// The lines of the block the parse makes of a piece.
std::vector<std::string> ParsedLines(const std::string& piece, bool last, bool utf8) {
    std::vector<uint8_t> buf(piece.begin(), piece.end());
    buf.resize(std::max<size_t>(buf.size(), kBlockSize / 2u));
    TBlock* b = NewTBlock(nullptr, 7, kBlockSize, buf.data(), static_cast<uint16_t>(piece.size()),
                          last, 0, utf8 ? TextEncoding::Utf8 : TextEncoding::Cp437);
    std::vector<std::string> lines;
    for (uint32_t k = 0; k < b->nlines; ++k) lines.push_back(Chars(line(b, k)));
    destroy(b, 1);
    return lines;
}

const CellScan kScans[] = {CellScan::Best, CellScan::Avx2, CellScan::Sse2, CellScan::Word};

struct Case {
    const char* name;
    std::string piece;
    CellRun run;
    bool utf8;
    bool last;
    bool may;  // what the sieve says
};

std::string Prose(size_t bytes) {
    static const char* words[] = {"the ", "viewer ", "scrolls ", "through ", "plain ", "text\n"};
    std::string text;
    for (size_t k = 0; text.size() < bytes; ++k) text += words[k % 6];
    text.resize(bytes);
    return text;
}

// The run at offset at of a piece of prose of n bytes.
std::string ProseWith(size_t n, size_t at, const std::string& run) {
    std::string text = Prose(n);
    text.replace(at, run.size(), run);
    return text;
}

// The sieve's pass that counts beside its search, where it has one for the scan: the same answer
// as PieceMayHold (may), and for a piece that cannot hold the run whether it is free of tabs,
// its line feeds and form feeds, and whether it holds a byte from 0x80 up, as its bytes have
// them.
testing::AssertionResult TalliedAsItsBytes(const PieceSieve& sieve, const std::string& piece,
                                           CellScan scan, bool may) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(piece.data());
    SieveTally t{};
    if (!SieveAndCount(sieve, bytes, static_cast<uint32_t>(piece.size()), &t, scan))
        return testing::AssertionSuccess();
    if (t.mayhold != may) return testing::AssertionFailure() << "may hold: " << t.mayhold;
    if (may) return testing::AssertionSuccess();
    const auto linefeeds = static_cast<uint32_t>(std::count(piece.begin(), piece.end(), '\n'));
    const auto formfeeds = static_cast<uint32_t>(std::count(piece.begin(), piece.end(), '\f'));
    const bool plain = piece.find('\t') == std::string::npos;
    const bool high = std::any_of(piece.begin(), piece.end(),
                                  [](char c) { return static_cast<uint8_t>(c) >= 0x80; });
    if (t.plain != plain || t.high != high ||
        (plain && (t.linefeeds != linefeeds || t.formfeeds != formfeeds)))
        return testing::AssertionFailure()
               << "plain " << t.plain << ", high " << t.high << ", " << t.linefeeds << " and "
               << t.formfeeds << " line and form feeds, not " << linefeeds << " and " << formfeeds;
    return testing::AssertionSuccess();
}

TEST(PieceSieve, WhatEachByteMakesOfARun) {
    const std::string prose = Prose(16000);
    const Case cases[] = {
        {"a word of prose", "the zebra grazes\n", Cells("zebra"), false, true, true},
        {"its letters apart", "zeb ra\nz e b r a\nzebr\n", Cells("zebra"), false, true, false},
        {"capitals, case ignored", "A ZEBRA\n", Cells("zebra", true), false, true, true},
        {"capitals, case matters", "A ZEBRA\n", Cells("zebra"), false, true, false},
        {"across a line feed", "zeb\nra\n", Cells("zebra"), false, true, false},
        {"across a form feed", "zeb\fra\n", Cells("zebra"), false, true, false},
        {"a carriage return between takes no cell", "zeb\rra\n", Cells("zebra"), false, true, true},
        {"cut by the end of a middle piece", "one\nzebr", Cells("zebra"), false, false, false},
        {"cut by the end of the last piece", "one\nzebr", Cells("zebra"), false, true, false},
        {"ending the last piece", "one\nzebra", Cells("zebra"), false, true, true},
        {"NUL shows as @", std::string("a\0b\n", 4), Cells("a@b"), false, true, true},
        {"a run that begins with a NUL's @", std::string("a\0b\n", 4), Cells("@b"), false, true,
         true},
        {"the form feed line", "a\fb\n", Cells("\f"), false, true, true},
        {"nothing after the form feed cell", "a\fb\n", Cells("\fb"), false, true, false},
        {"a tab's marker", "a\tb\n", Cells("a\x1a"), false, true, true},
        {"a tab's blanks, column unknown", "a\tb\n", Cells("a\x1a b"), false, true, true},
        {"a tab's marker before its blanks", "a\tb\n", Cells("a b"), false, true, false},
        {"a carriage return right after the first cell", "z\rebra\n", Cells("zebra"), false, true,
         true},
        {"a NUL right after the first cell", std::string("z\0\n", 3), Cells("z@"), false, true,
         true},
        {"a run of one cell in the last byte", "one\nz", Cells("z"), false, true, true},
        {"first cells everywhere, never the second",
         [] {
             std::string t;
             while (t.size() < 14000) t += "zap zoo zip\n";
             return t;
         }(),
         Cells("zebra"), false, true, false},
        {"no blank after a leading line feed", "\nab\n", Cells(" a"), false, true, false},
        {"no blank after a leading carriage return", "\rab\n", Cells(" a"), false, true, false},
        {"a leading line feed, then the line", "\nab\n", Cells("ab"), false, true, true},
        {"no blank without a line end", "ab\ncd\n", Cells(" b"), false, true, false},
        {"code page bytes are their glyphs", "\x82t\xe9\n", Cells("\x82t\xe9"), false, true, true},
        {"control bytes are their glyphs", "\x01\x02\x1b\n", Cells("\x01\x02\x1b"), false, true,
         true},
        {"any character between", "zebra\n", Cells("z??ra"), false, true, true},
        {"any character, but within the line", "zebr\na\n", Cells("z???a"), false, true, false},
        {"deep in a long piece", ProseWith(16000, 9000, "zebra"), Cells("zebra"), false, true,
         true},
        {"at the very start", ProseWith(16000, 0, "zebra"), Cells("zebra"), false, true, true},
        {"in the bytes after the vector scan", ProseWith(16000, 15990, "zebra"), Cells("zebra"),
         false, true, true},
        {"a long piece without it", prose, Cells("zebra"), false, true, false},
        {"a long piece with its first letter only", ProseWith(16000, 7777, "zeal"), Cells("zebra"),
         false, true, false},
        {"a long piece with a form feed deep in it", ProseWith(16000, 9001, "\f"), Cells("zebra"),
         false, true, false},
        {"a long piece with one code page letter deep in it", ProseWith(16000, 9056, "\x82"),
         Cells("zebra"), false, true, false},
        {"a long piece with box lines and tabs",
         [] {
             std::string t;
             while (t.size() < 15000) t += "\xda\xc4\xc4\xbf\tthe viewer\n";
             return t;
         }(),
         Cells("zebra"), false, true, false},
        // Read as UTF-8.
        {"a look-alike: z with a caron",
         "\xc5\xbe"
         "ebra\n",
         Cells("zebra"), true, true, true},
        {"the same bytes as code page 437",
         "\xc5\xbe"
         "ebra\n",
         Cells("zebra"), false, true, false},
        {"the code page's own letter", "caf\xc3\xa9\n", Cells("caf\x82"), true, true, true},
        {"not the letter without its accent", "caf\xc3\xa9\n", Cells("cafe"), true, true, false},
        {"an ellipsis as three dots", "wait\xe2\x80\xa6\n", Cells("t..."), true, true, true},
        {"a run from within the ellipsis", "\xe2\x80\xa6x\n", Cells("..x"), true, true, true},
        {"no cell for a zero-width space",
         "ze\xe2\x80\x8b"
         "bra\n",
         Cells("zebra"), true, true, true},
        {"a zero-width space right after the first cell",
         "z\xe2\x80\x8b"
         "ebra\n",
         Cells("zebra"), true, true, true},
        {"a wide character's two cells", "\xe6\x97\xa5x\n", Cells("\xfe\xfex"), true, true, true},
        {"a byte that begins no character", "\x82x\n", Cells("\x82x"), true, true, true},
        {"a character the piece cuts short", "one\nz\xc5", Cells("zebra"), true, false, true},
        {"typographic quotes", "\xe2\x80\x9czebra\xe2\x80\x9d\n", Cells("\"zebra\""), true, true,
         true},
        {"through Cyrillic to a look-alike",
         [] {
             std::string t;
             while (t.size() < 12000) t += "\xd0\xbf\xd1\x80\xd0\xb8 \xd0\xbc\xd0\xb8\xd1\x80\n";
             return t +
                    "\xc5\xbe"
                    "ebra\n";
         }(),
         Cells("zebra"), true, true, true},
        {"Cyrillic without it",
         [] {
             std::string t;
             while (t.size() < 12000) t += "\xd0\xbf\xd1\x80\xd0\xb8 \xd0\xbc\xd0\xb8\xd1\x80\n";
             return t;
         }(),
         Cells("zebra"), true, true, false},
        {"a broken character's byte shows as itself", "\xe2\x80x\n", Cells("\x80x"), true, true,
         true},
        {"a character's byte looked at as it stands: may, though not there", "\xe2\x80\x80x\n",
         Cells("\x80x"), true, true, true},
        {"a byte from 0xF0 up that begins no character", ProseWith(300, 100, "\xf0x"),
         Cells("\xf0x"), true, true, true},
        {"a character of four bytes", "\xf0\x9f\xa6\x93x\n", Cells("\xfe\xfex"), true, true, true},
        {"long UTF-8 prose without it",
         [] {
             std::string t;
             while (t.size() < 15000) t += "Andr\xc3\xa9s \xe2\x80\x9cna\xc3\xafve\xe2\x80\x9d\n";
             return t;
         }(),
         Cells("zebra"), true, true, false},
    };
    for (const Case& c : cases) {
        const PieceSieve sieve = MakePieceSieve(c.run, c.utf8);
        const auto* bytes = reinterpret_cast<const uint8_t*>(c.piece.data());
        for (CellScan scan : kScans) {
            if (!CellScanAvailable(scan)) continue;
            EXPECT_EQ(PieceMayHold(sieve, bytes, static_cast<uint32_t>(c.piece.size()), scan),
                      c.may)
                << c.name << ", scan " << static_cast<int>(scan);
            EXPECT_TRUE(TalliedAsItsBytes(sieve, c.piece, scan, c.may))
                << c.name << ", scan " << static_cast<int>(scan);
        }
        const bool held = LinesHold(ParsedLines(c.piece, c.last, c.utf8), c.run);
        if (!c.may) {
            EXPECT_FALSE(held) << c.name << ": the sieve says no, but the cells hold it";
        }
    }
}

// Whether, with every scan, the piece may hold the run, and may not once its byte k is a q.
testing::AssertionResult HeldOnlyWithItsByte(const PieceSieve& sieve, std::string piece, size_t k) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(piece.data());
    const auto n = static_cast<uint32_t>(piece.size());
    const char held = piece[k];
    for (CellScan scan : kScans) {
        if (!CellScanAvailable(scan)) continue;
        piece[k] = held;
        if (!PieceMayHold(sieve, bytes, n, scan) || !TalliedAsItsBytes(sieve, piece, scan, true))
            return testing::AssertionFailure() << "not held, scan " << static_cast<int>(scan);
        piece[k] = 'q';
        if (PieceMayHold(sieve, bytes, n, scan) || !TalliedAsItsBytes(sieve, piece, scan, false))
            return testing::AssertionFailure()
                   << "held without byte " << k << ", scan " << static_cast<int>(scan);
    }
    return testing::AssertionSuccess();
}

// Each byte of the run's first cell in every place of a piece, near the ends of the vector
// steps above all, with other bytes that can begin it (the first cells' two cases) around; read
// as UTF-8, also as the first byte of a look-alike among characters of two bytes that show no
// such cell, whatever their bytes' places.
TEST(PieceSieve, EveryPlaceOfTheFirstCell) {
    const CellRun run = Cells("qx", true);
    for (const bool utf8 : {false, true}) {
        const PieceSieve sieve = MakePieceSieve(run, utf8);
        for (size_t n : {1u, 2u, 31u, 63u, 64u, 65u, 130u, 200u}) {
            for (size_t at = 0; at + 1 < n; ++at) {
                std::string piece(n, 'q');  // q without x: a start of the run, never the run
                piece[at] = 'Q';
                piece[at + 1] = 'X';
                ASSERT_TRUE(HeldOnlyWithItsByte(sieve, piece, at + 1))
                    << "at " << at << " of " << n;
            }
        }
    }
    // Among bytes that begin no run, the pass that counts beside the search takes the piece.
    const PieceSieve cp437 = MakePieceSieve(run, false);
    for (size_t n : {2u, 63u, 64u, 65u, 130u, 511u, 512u, 513u, 600u, 1100u}) {
        for (size_t at = 0; at + 1 < n; at += at < 70 || at + 70 > n ? 1 : 37) {
            std::string piece(n, 'a');
            piece[at] = 'Q';
            piece[at + 1] = 'X';
            if (at >= 2) piece[at - 2] = 'q';
            ASSERT_TRUE(HeldOnlyWithItsByte(cp437, piece, at + 1)) << "at " << at << " of " << n;
        }
    }
    const PieceSieve sieve = MakePieceSieve(Cells("zx", true), true);
    for (size_t n : {3u, 33u, 64u, 65u, 66u, 130u, 200u}) {
        for (size_t at = 0; at + 2 < n; ++at) {
            std::string piece;
            while (piece.size() < n) piece += "\xd0\xb4";  // a Cyrillic letter
            piece.resize(n);
            piece.replace(at, 3, "\xc5\xbeX");  // a z with a caron, then the second cell
            ASSERT_TRUE(HeldOnlyWithItsByte(sieve, piece, at + 2)) << "at " << at << " of " << n;
        }
    }
}

// The pass that counts beside the search takes the pieces of prose, whose bytes that can begin
// the run come seldom, wherever AVX2 is there; it may leave those where they come thick.
TEST(PieceSieve, TheCountingPassTakesProse) {
    if (!CellScanAvailable(CellScan::Avx2)) GTEST_SKIP() << "no AVX2";
    const PieceSieve sieve = MakePieceSieve(Cells("zebra", true), false);
    for (const std::string& piece :
         {Prose(16000), ProseWith(16000, 9000, "zebra"), ProseWith(16000, 15990, "zeal")}) {
        SieveTally t{};
        EXPECT_TRUE(SieveAndCount(sieve, reinterpret_cast<const uint8_t*>(piece.data()),
                                  static_cast<uint32_t>(piece.size()), &t, CellScan::Avx2));
        EXPECT_TRUE(TalliedAsItsBytes(sieve, piece, CellScan::Avx2,
                                      piece.find("zebra") != std::string::npos));
    }
}

}  // namespace
