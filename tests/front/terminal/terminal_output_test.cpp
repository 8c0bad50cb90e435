// The terminal display's output: what a terminal shows after the sequences, and that only the
// changes are sent.
#include <gtest/gtest.h>

#include <string>

#include "front/keys/cp437_text.h"
#include "front/terminal/output.h"
#include "pc/cp437.h"
#include "vt_screen.h"

namespace {

constexpr pc::Rgb kBlue{0, 0, 170}, kCyan{0, 170, 170}, kWhite{255, 255, 255}, kRed{170, 0, 0};

// A frame with something in every cell: the whole code page, several colours.
pc::Frame TestFrame() {
    pc::Frame frame;
    frame.border = {0, 0, 0};
    for (int r = 0; r < 25; ++r) {
        for (int c = 0; c < 80; ++c) {
            pc::Cell& cell = frame.cells[r][c];
            cell.ch = static_cast<uint8_t>(r * 80 + c);
            cell.fg = (c % 3 == 0) ? kWhite : kCyan;
            cell.bg = (r % 2 == 0) ? kBlue : pc::Rgb{static_cast<uint8_t>(r), 0, 0};
        }
    }
    frame.cursorstart = 13;
    frame.cursorend = 14;
    return frame;
}

class TerminalOutput : public testing::Test {
protected:
    // Renders frame into the screen model and the emulated terminal; returns what was sent.
    std::string Render(const pc::Frame& frame) {
        std::string out;
        front::RenderFrame(&screen, frame, &out);
        vt.Feed(out);
        return out;
    }
    void ExpectShows(const pc::Frame& frame, int ox, int oy) {
        for (int r = 0; r < 25; ++r) {
            for (int c = 0; c < 80; ++c) {
                const front::ShownCell want = front::ShownCellOf(frame.cells[r][c]);
                const VtCell& got = vt.At(oy + r, ox + c);
                ASSERT_EQ(got.ch, want.ch == 0x20 ? U' ' : pc::kCp437[want.ch])
                    << "cell " << r << "," << c;
                ASSERT_EQ(got.bg, want.bg) << "cell " << r << "," << c;
                if (want.ch != 0x20) {
                    ASSERT_EQ(got.fg, want.fg) << "cell " << r << "," << c;
                }
            }
        }
    }

    front::TerminalScreen screen{.cols = 100, .rows = 30};
    VtScreen vt{100, 30};
};

TEST_F(TerminalOutput, FirstFrameDrawsTheGridCentredInTheBorder) {
    pc::Frame frame = TestFrame();
    frame.border = kRed;
    Render(frame);
    ExpectShows(frame, 10, 2);
    for (int r = 0; r < 30; ++r) {
        for (int c = 0; c < 100; ++c) {
            if (r >= 2 && r < 27 && c >= 10 && c < 90) continue;
            ASSERT_EQ(vt.At(r, c).bg, kRed) << r << "," << c;
        }
    }
}

TEST_F(TerminalOutput, OnlyChangedCellsAreSent) {
    pc::Frame frame = TestFrame();
    Render(frame);
    EXPECT_EQ(Render(frame), "") << "an unchanged frame sends nothing";

    frame.cells[0][0].ch = 'X';
    frame.cells[12][40].bg = kRed;
    frame.cells[24][79].fg = kRed;
    frame.cells[24][79].ch = 'Z';
    // What is sent, applied to a terminal full of '#', touches exactly the changed cells.
    std::string out;
    front::RenderFrame(&screen, frame, &out);
    VtScreen fresh{100, 30};
    for (VtCell& c : fresh.cells) c.ch = U'#';
    fresh.Feed(out);
    vt.Feed(out);
    int touched = 0;
    for (const VtCell& c : fresh.cells) touched += c.ch != U'#';
    EXPECT_EQ(touched, 3);
    EXPECT_EQ(fresh.At(2, 10).ch, U'X');
    EXPECT_EQ(fresh.At(14, 50).bg, kRed);
    EXPECT_EQ(fresh.At(26, 89).ch, U'Z');
    EXPECT_EQ(fresh.At(26, 89).fg, kRed);
    ExpectShows(frame, 10, 2);
}

TEST_F(TerminalOutput, BorderChangeRepaintsOnlyTheBorder) {
    pc::Frame frame = TestFrame();
    Render(frame);
    frame.border = kRed;
    std::string out;
    front::RenderFrame(&screen, frame, &out);
    VtScreen fresh{100, 30};
    for (VtCell& c : fresh.cells) c.ch = U'#';
    fresh.Feed(out);
    for (int r = 0; r < 30; ++r) {
        for (int c = 0; c < 100; ++c) {
            const bool grid = r >= 2 && r < 27 && c >= 10 && c < 90;
            ASSERT_EQ(fresh.At(r, c).ch != U'#', !grid) << r << "," << c;
            if (!grid) {
                ASSERT_EQ(fresh.At(r, c).bg, kRed);
            }
        }
    }
}

TEST_F(TerminalOutput, FullRedrawAfterInvalidation) {
    pc::Frame frame = TestFrame();
    Render(frame);
    for (VtCell& c : vt.cells) c = {};  // the terminal lost its contents (resume, resize)
    screen.valid = false;
    Render(frame);
    ExpectShows(frame, 10, 2);
}

TEST_F(TerminalOutput, ExactlyTheSizeNeededHasNoBorder) {
    screen.cols = 80;
    screen.rows = 25;
    vt = VtScreen{80, 25};
    const pc::Frame frame = TestFrame();
    Render(frame);
    ExpectShows(frame, 0, 0);
}

// ExpectShows for a terminal of 24 rows: the frame's rows but its spare one, in order, on
// terminal rows 0 to 23.
void ExpectShowsWithoutSpareRow(VtScreen& vt, const pc::Frame& frame, int ox) {
    int t = 0;
    for (int r = 0; r < 25; ++r) {
        if (r == frame.sparerow) continue;
        for (int c = 0; c < 80; ++c) {
            const front::ShownCell want = front::ShownCellOf(frame.cells[r][c]);
            const VtCell& got = vt.At(t, ox + c);
            ASSERT_EQ(got.ch, want.ch == 0x20 ? U' ' : pc::kCp437[want.ch])
                << "cell " << r << "," << c;
            ASSERT_EQ(got.bg, want.bg) << "cell " << r << "," << c;
        }
        ++t;
    }
}

TEST_F(TerminalOutput, TwentyFourRowsLeaveOutTheSpareRow) {
    struct {
        int cols;
        int ox;
        int sparerow;  // 23: over the status line; 21: over a panel of three rows; 24: no split
    } cases[] = {{80, 0, 23}, {100, 10, 23}, {80, 0, 21}, {80, 0, 24}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cols << " columns, spare row " << c.sparerow);
        screen = front::TerminalScreen{.cols = c.cols, .rows = 24};
        vt = VtScreen{c.cols, 24};
        pc::Frame frame = TestFrame();
        frame.border = kRed;
        frame.sparerow = c.sparerow;
        Render(frame);
        ExpectShowsWithoutSpareRow(vt, frame, c.ox);
        for (int r = 0; r < 24; ++r) {
            for (int col = 0; col < c.ox; ++col) ASSERT_EQ(vt.At(r, col).bg, kRed);
            for (int col = c.ox + 80; col < c.cols; ++col) ASSERT_EQ(vt.At(r, col).bg, kRed);
        }
        // Changes land on the rows they belong to; the spare row's are not shown at all.
        frame.cells[0][5].ch = 'T';
        frame.cells[24][0].ch = 'S';
        frame.cells[c.sparerow][3].ch = 'X';
        Render(frame);
        ExpectShowsWithoutSpareRow(vt, frame, c.ox);
        EXPECT_EQ(vt.At(0, c.ox + 5).ch, U'T') << "the top row shows";
        if (c.sparerow != 24) {
            EXPECT_EQ(vt.At(23, c.ox).ch, U'S') << "the bottom row shows";
        }
    }
}

// A panel sliding up moves the split: the row left out moves with it, and the rows between
// the two land where the new layout wants them.
TEST_F(TerminalOutput, TheRowLeftOutFollowsTheSplit) {
    screen = front::TerminalScreen{.cols = 80, .rows = 24};
    vt = VtScreen{80, 24};
    pc::Frame frame = TestFrame();
    for (int spare : {23, 22, 21, 23}) {
        SCOPED_TRACE(spare);
        frame.sparerow = spare;
        frame.cells[spare][0].ch = static_cast<uint8_t>('a' + spare % 26);
        Render(frame);
        ExpectShowsWithoutSpareRow(vt, frame, 0);
    }
}

TEST_F(TerminalOutput, CursorInTwentyFourRows) {
    screen = front::TerminalScreen{.cols = 80, .rows = 24};
    vt = VtScreen{80, 24};
    pc::Frame frame = TestFrame();
    frame.sparerow = 21;               // the search panel is up
    frame.cells[23][7].cursor = true;  // in its prompt
    Render(frame);
    EXPECT_TRUE(vt.cursorvisible);
    EXPECT_EQ(vt.row, 22);
    EXPECT_EQ(vt.col, 7);
    // A cursor on the row left out is not shown.
    frame.cells[23][7].cursor = false;
    frame.cells[21][7].cursor = true;
    Render(frame);
    EXPECT_FALSE(vt.cursorvisible);
}

// Growing from 24 rows to 25 and back while the frame changes: every time the terminal shows
// the frame exactly as its size wants, with nothing left over from the other layout.
TEST_F(TerminalOutput, ResizingBetween24And25Rows) {
    pc::Frame frame = TestFrame();
    frame.sparerow = 23;
    for (int step = 0; step < 6; ++step) {
        SCOPED_TRACE(step);
        const int rows = step % 2 == 0 ? 24 : 25;
        // The display redraws after a resize: the terminal's contents are unknown.
        screen.cols = 80;
        screen.rows = rows;
        screen.valid = false;
        vt = VtScreen{80, rows};
        for (VtCell& c : vt.cells) c.ch = U'#';
        frame.cells[step][step].ch = static_cast<uint8_t>('a' + step);  // as a scroll would
        Render(frame);
        if (rows == 24) {
            ExpectShowsWithoutSpareRow(vt, frame, 0);
        } else {
            ExpectShows(frame, 0, 0);
        }
        // And the next frame, drawn as changes only, lands right too.
        frame.cells[20][step].ch = 'z';
        Render(frame);
        if (rows == 24) {
            ExpectShowsWithoutSpareRow(vt, frame, 0);
        } else {
            ExpectShows(frame, 0, 0);
        }
    }
}

TEST_F(TerminalOutput, PaletteModeSendsThe256ColourEntries) {
    screen.colours = front::ColourMode::Palette256;
    pc::Frame frame = TestFrame();
    Render(frame);
    const VtCell& cell = vt.At(2, 13);  // row 0, column 3: a heart, white on blue
    EXPECT_EQ(cell.bg256, front::Palette256(kBlue));
    EXPECT_EQ(cell.fg256, front::Palette256(kWhite));
}

// COLORTERM says direct colour; a terminal that shows none (GNU screen) gets the 256 colours.
TEST(ColourMode, ChosenByColortermUnlessTheTerminalShowsNoDirectColour) {
    using front::ColourMode;
    const struct {
        const char* colorterm;
        bool nodirect;
        ColourMode mode;
    } cases[] = {
        {"truecolor", false, ColourMode::Direct},    {"24bit", false, ColourMode::Direct},
        {"truecolor", true, ColourMode::Palette256}, {"24bit", true, ColourMode::Palette256},
        {nullptr, false, ColourMode::Palette256},    {"", false, ColourMode::Palette256},
        {"yes", false, ColourMode::Palette256},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.colorterm ? c.colorterm : "(unset)") +
                     (c.nodirect ? ", no direct colour" : ""));
        EXPECT_EQ(front::ColourModeFor(c.colorterm, c.nodirect), c.mode);
    }
}

// Without mouse reports the take-over is the same but for them.
TEST(TakeOver, MouseReportsOnlyWhereWanted) {
    const std::string with = front::TakeOverSequence(true),
                      without = front::TakeOverSequence(false);
    EXPECT_NE(with.find("\x1b[?1000h"), std::string::npos);
    EXPECT_EQ(without.find("\x1b[?100"), std::string::npos);
    EXPECT_EQ(with.rfind(without, 0), 0u);
    EXPECT_NE(without.find("\x1b[?1049h"), std::string::npos);
}

TEST(Palette256, NearestEntries) {
    EXPECT_EQ(front::Palette256({0, 0, 0}), 16);
    EXPECT_EQ(front::Palette256({255, 255, 255}), 231);
    EXPECT_EQ(front::Palette256({255, 0, 0}), 196);
    EXPECT_EQ(front::Palette256({0, 0, 170}), 19);
    EXPECT_EQ(front::Palette256({128, 128, 128}), 244);
    EXPECT_EQ(front::Palette256({85, 85, 85}), 240);
    EXPECT_EQ(front::Palette256({255, 255, 85}), 227);
}

TEST_F(TerminalOutput, CursorFollowsTheCellAndShowsItsShape) {
    pc::Frame frame = TestFrame();
    frame.cells[5][7].cursor = true;
    Render(frame);
    EXPECT_TRUE(vt.cursorvisible);
    EXPECT_EQ(vt.row, 2 + 5);
    EXPECT_EQ(vt.col, 10 + 7);
    EXPECT_EQ(vt.cursorshape, 4) << "scan lines 13-14: an underline";

    // The line editor's overwrite mode: a tall cursor, drawn as a block.
    frame.cursorstart = 4;
    frame.cursorend = 7;
    frame.cells[5][7].cursor = false;
    frame.cells[5][8].cursor = true;
    frame.cells[5][8].ch = 'q';
    Render(frame);
    EXPECT_TRUE(vt.cursorvisible);
    EXPECT_EQ(vt.col, 10 + 8);
    EXPECT_EQ(vt.cursorshape, 2);

    // The blink's dark phase, or no cursor at all: hidden.
    frame.cells[5][8].cursor = false;
    Render(frame);
    EXPECT_FALSE(vt.cursorvisible);
}

TEST(CursorShape, FromTheScanLines) {
    EXPECT_EQ(front::CursorShapeOf(13, 14), front::CursorShape::Underline);
    EXPECT_EQ(front::CursorShapeOf(6, 7), front::CursorShape::Underline);
    EXPECT_EQ(front::CursorShapeOf(4, 7), front::CursorShape::Block);
    EXPECT_EQ(front::CursorShapeOf(0, 15), front::CursorShape::Block);
    EXPECT_EQ(front::CursorShapeOf(0x20 | 13, 14), front::CursorShape::Hidden);  // cursor off
    EXPECT_EQ(front::CursorShapeOf(14, 13), front::CursorShape::Hidden);
}

TEST_F(TerminalOutput, TooSmallTerminalGetsANote) {
    screen.cols = 60;
    screen.rows = 20;
    vt = VtScreen{60, 20};
    Render(TestFrame());
    std::string line;
    for (int c = 0; c < 60; ++c) line += static_cast<char>(vt.At(0, c).ch);
    EXPECT_EQ(line.substr(0, line.find_last_not_of(' ') + 1),
              "vexo needs at least 80 x 24; the terminal is 60 x 20.");
    EXPECT_EQ(Render(TestFrame()), "") << "the note is written once";

    // Large enough again: everything comes back.
    screen.cols = 80;
    screen.rows = 25;
    vt = VtScreen{80, 25};
    Render(TestFrame());
    ExpectShows(TestFrame(), 0, 0);
}

TEST(ShownCell, BlanksShowOnlyTheirBackground) {
    const pc::Cell blank{0x00, 0x1F, kWhite, kBlue, false};
    EXPECT_EQ(front::ShownCellOf(blank), (front::ShownCell{0x20, kBlue, kBlue}));
    const pc::Cell hidden{'A', 0x11, kBlue, kBlue, false};
    EXPECT_EQ(front::ShownCellOf(hidden), (front::ShownCell{0x20, kBlue, kBlue}));
    const pc::Cell block{0xDB, 0x1F, kWhite, kBlue, false};
    EXPECT_EQ(front::ShownCellOf(block), (front::ShownCell{0x20, kWhite, kWhite}));
    const pc::Cell letter{'A', 0x1F, kWhite, kBlue, false};
    EXPECT_EQ(front::ShownCellOf(letter), (front::ShownCell{'A', kWhite, kBlue}));
}

}  // namespace
