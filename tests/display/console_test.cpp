/*
 * Drives the text console calls on the emulated PC and checks their effect on the cells, the
 * cursor, the speaker and the keyboard. DisplayFixture provides the helpers that read text and
 * attributes back from the screen. Positions are column first and count from 1. The current
 * attribute and cursor carry over from one call to the next, so tests set them before they write.
 */
#include "display/console.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "display/vga.h"
#include "display_fixture.h"
#include "pc/machine.h"
#include "pc/pc.h"

namespace displaytest {
namespace {

using ConsoleTest = DisplayFixture;

struct Position {
    int col, row;
    bool operator==(const Position&) const = default;
};

Position Cursor() {
    return {wherex(), wherey()};
}

// The BIOS counts rows and columns from 0 and delivers the row first. One is added to both so that
// the result can be compared with Cursor().
Position BiosCursor() {
    uint8_t row = 0, col = 0;
    BiosGetCursorPos(&row, &col);
    return {col + 1, row + 1};
}

TEST_F(ConsoleTest, TheTwoThousandthCellScrollsTheScreenUpByOneRow) {
    textattr(0x1E);
    clrscr();
    // The screen has 80 * 25 = 2000 cells, so this fills all but the last. i / 80 is the row
    // counted from 0: row 1 is all 'a', row 24 'x' and row 25 'y'. After the scroll each letter
    // must stand one row higher.
    for (int i = 0; i < 1999; ++i) putch(static_cast<uint8_t>('a' + (i / 80) % 26));
    EXPECT_EQ(Cursor(), (Position{80, 25}));
    EXPECT_EQ(RowText(1), std::string(80, 'a'));

    textattr(0x4F);
    putch('y');  // the last cell of row 25
    EXPECT_EQ(Cursor(), (Position{1, 25}));
    EXPECT_EQ(RowText(1), std::string(80, 'b'));
    EXPECT_EQ(RowText(23), std::string(80, 'x'));
    EXPECT_EQ(RowText(24), std::string(80, 'y'));
    EXPECT_EQ(AttrAt(80, 24), 0x4F);
    EXPECT_EQ(AttrAt(79, 24), 0x1E);
    // The new bottom row is blank in the attribute current at the scroll.
    EXPECT_EQ(RowText(25), std::string(80, ' '));
    for (int col = 1; col <= 80; ++col) EXPECT_EQ(AttrAt(col, 25), 0x4F) << col;
}

TEST_F(ConsoleTest, ControlBytesMoveTheCursorAsTheCallersExpect) {
    struct Case {
        const char* name;
        Position from;
        const char* text;
        Position to;
    };
    // The cursor starts at a known place for each text. "\r" and "\n" are tested apart because
    // each moves in one direction only; "\r\n" from column 10 of row 5 ends at column 1 of row 6.
    const Case cases[] = {
        {"line feed alone keeps the column", {10, 5}, "\n", {10, 6}},
        {"carriage return goes to column 1", {10, 5}, "\r", {1, 5}},
        {"a new line is both", {10, 5}, "\r\n", {1, 6}},
        {"backspace goes one left", {3, 7}, "\b", {2, 7}},
        {"backspace stops at column 1", {1, 7}, "\b\b", {1, 7}},
        {"bell does not move", {4, 4}, "\a", {4, 4}},
        {"column 80 wraps to the next row", {80, 3}, "x", {1, 4}},
        {"a glyph moves right", {5, 9}, "x", {6, 9}},
    };
    for (const Case& c : cases) {
        clrscr();
        gotoxy(c.from.col, c.from.row);
        cputs(c.text);
        EXPECT_EQ(Cursor(), c.to) << c.name;
        EXPECT_EQ(BiosCursor(), c.to) << c.name << ": the BIOS cursor follows";
    }
}

TEST_F(ConsoleTest, LineFeedOnTheLastRowScrolls) {
    clrscr();
    gotoxy(1, 2);
    cputs("second");
    gotoxy(7, 25);
    cputs("\n");
    EXPECT_EQ(Cursor(), (Position{7, 25}));
    EXPECT_EQ(RowText(1).substr(0, 6), "second");
}

TEST_F(ConsoleTest, ControlBytesLeaveTheCellsAlone) {
    textattr(0x07);
    clrscr();
    gotoxy(1, 1);
    // The backspace moves back onto the 'b' without erasing it, and the 'X' then replaces it. The
    // bell after 'c' must not leave a glyph.
    cputs("ab\bX\r\nc\a");
    EXPECT_EQ(RowText(1).substr(0, 3), "aX ");
    EXPECT_EQ(RowText(2).substr(0, 2), "c ");
    EXPECT_FALSE(pc::SpeakerOn());  // the bell is over when the output returns
}

TEST_F(ConsoleTest, BellSoundsTheSpeakerForAMoment) {
    // The machine's clock must move on during putch: the call itself waits until the tone is over,
    // then returns with the speaker off.
    const int64_t before = pc::Now();
    putch(0x07);
    EXPECT_GT(pc::Now(), before);
    EXPECT_FALSE(pc::SpeakerOn());
}

TEST_F(ConsoleTest, FormattedPrintKnowsTheProgramsConversions) {
    clrscr();
    gotoxy(1, 1);
    // The return value is the number of characters written, checked against the length of the
    // expected text.
    const int n = cprintf("[%5d|%-5s|%05u|%02x|%ld|%c|%-3d|%x|%s]", 42, "ab", 7u, 0x5, -123456L,
                          'Z', 9, 0xBEEF, "end");
    const std::string expected = "[   42|ab   |00007|05|-123456|Z|9  |beef|end]";
    EXPECT_EQ(n, static_cast<int>(expected.size()));
    EXPECT_EQ(RowText(1).substr(0, expected.size()), expected);
}

TEST_F(ConsoleTest, LongOutputIsWrittenWhole) {
    clrscr();
    std::string text(1500, '.');
    text[0] = '<';
    text.back() = '>';
    cprintf("%s", text.c_str());
    EXPECT_EQ(CharAt(1, 1), '<');
    // 1500 = 18 * 80 + 60, so the last character stands in column 60 of row 19 and the cursor one
    // column further, at 61.
    EXPECT_EQ(CharAt(1500 % 80, 1500 / 80 + 1), '>');
    EXPECT_EQ(Cursor(), (Position{1500 % 80 + 1, 1500 / 80 + 1}));
}

TEST_F(ConsoleTest, ColoursChangeTheirOwnBitsOfTheAttribute) {
    struct Case {
        uint8_t start;
        void (*change)(uint8_t);
        uint8_t value, result;
    };
    // For example, textcolor(0x8C) on 0x5A keeps 0x50 from bits 4-6 and takes 0x8C from the
    // colour, giving 0xDC. textbackground(0x03) on that keeps 0x8C and puts in 0x30, giving 0xBC.
    const Case cases[] = {
        {0x5A, textattr, 0x31, 0x31},
        {0x5A, textcolor, 0x8C, 0xDC},       // bits 0-3 and 7 from the colour
        {0xDC, textcolor, 0x73, 0x53},       // the colour's bits 4-6 are ignored
        {0xDC, textbackground, 0x03, 0xBC},  // bits 4-6 from the colour
        {0x0F, textbackground, 0x0F, 0x7F},  // the colour's bit 3 does not reach blink
    };
    for (const Case& c : cases) {
        textattr(c.start);
        c.change(c.value);
        EXPECT_EQ(gettextattr(), c.result) << int(c.start) << " " << int(c.value);
        gotoxy(1, 1);
        putch('C');
        EXPECT_EQ(AttrAt(1, 1), c.result);
    }
}

TEST_F(ConsoleTest, ClearScreenBlanksEveryCellInTheCurrentAttribute) {
    // 4000 bytes are 80 * 25 cells of two bytes, a character and its attribute. The ten bytes
    // after them are marked differently to show an overrun.
    std::memset(pc::VideoMemory(), 'Q', 4000);
    std::memset(pc::VideoMemory() + 4000, 'R', 10);
    gotoxy(40, 12);
    textattr(0x17);
    clrscr();
    EXPECT_EQ(Cursor(), (Position{1, 1}));
    for (int row = 1; row <= 25; ++row) {
        EXPECT_EQ(RowText(row), std::string(80, ' '));
        for (int col = 1; col <= 80; ++col) ASSERT_EQ(AttrAt(col, row), 0x17);
    }
    EXPECT_EQ(pc::VideoMemory()[4000], 'R');  // nothing beyond the console's page
}

TEST_F(ConsoleTest, ClearToEndOfRowStartsAtTheCursor) {
    textattr(0x07);
    clrscr();
    gotoxy(1, 3);
    cputs(std::string(80, '#').c_str());
    gotoxy(1, 4);
    cputs("next");
    // A different attribute from the one the row was written in, so the cells cleared from column
    // 30 on can be told from the 29 left alone.
    textattr(0x20);
    gotoxy(30, 3);
    clreol();
    EXPECT_EQ(Cursor(), (Position{30, 3}));
    EXPECT_EQ(RowText(3), std::string(29, '#') + std::string(51, ' '));
    EXPECT_EQ(AttrAt(29, 3), 0x07);
    EXPECT_EQ(AttrAt(30, 3), 0x20);
    EXPECT_EQ(AttrAt(80, 3), 0x20);
    EXPECT_EQ(RowText(4).substr(0, 4), "next");
}

TEST_F(ConsoleTest, InsertRowPushesTheRowsBelowDown) {
    textattr(0x07);
    clrscr();
    for (int row = 1; row <= 25; ++row) {
        gotoxy(1, row);
        cprintf("row %d", row);
    }
    textattr(0x30);
    // The column must survive the insertion, although the whole row is blanked and not just the
    // part from column 5.
    gotoxy(5, 10);
    insline();
    EXPECT_EQ(Cursor(), (Position{5, 10}));
    EXPECT_EQ(RowText(9).substr(0, 6), "row 9 ");
    EXPECT_EQ(RowText(10), std::string(80, ' '));
    EXPECT_EQ(AttrAt(1, 10), 0x30);
    EXPECT_EQ(RowText(11).substr(0, 7), "row 10 ");
    EXPECT_EQ(RowText(25).substr(0, 7), "row 24 ");  // row 25 is lost
}

TEST_F(ConsoleTest, RowsAre160BytesWhateverTheDisplayRowsAre) {
    EnterViewerLayout();  // display rows of 320 bytes
    clrscr();
    gotoxy(1, 2);
    // Column 1 of row 2 lies at byte 160. If the console followed the display's row length, the
    // letter would land at byte 320.
    putch('R');
    EXPECT_EQ(pc::VideoMemory()[160], 'R');
}

// A call with one bad coordinate is dropped whole: gotoxy(0, 3) must not move the cursor to row 3
// while keeping the column.
TEST_F(ConsoleTest, PositionsOffTheScreenAreIgnored) {
    gotoxy(7, 8);
    gotoxy(0, 3);
    gotoxy(81, 3);
    gotoxy(3, 26);
    gotoxy(3, 0);
    EXPECT_EQ(Cursor(), (Position{7, 8}));
}

TEST_F(ConsoleTest, ExtendedKeysComeAsZeroThenTheScanCode) {
    while (kbhit()) getch();
    EXPECT_FALSE(kbhit());
    // A key word holds the scan code in its high byte and the character in its low byte. A low
    // byte of 0, or of 0xE0 with a scan code, marks an extended key that takes two reads. 0x00E0
    // has no scan code, so its 0xE0 is an ordinary character and comes in one.
    pc::PushKey(0x1E61);  // a
    pc::PushKey(0x4800);  // up arrow of the numeric pad
    pc::PushKey(0x48E0);  // grey up arrow
    pc::PushKey(0x00E0);  // the character 0xE0 typed with Alt and the number pad
    pc::PushKey(0x011B);  // Esc
    EXPECT_TRUE(kbhit());
    EXPECT_EQ(getch(), 'a');
    EXPECT_EQ(getch(), 0);
    EXPECT_TRUE(kbhit()) << "the scan code still waits";
    EXPECT_EQ(getch(), 0x48);
    EXPECT_EQ(getch(), 0);
    EXPECT_EQ(getch(), 0x48);
    EXPECT_EQ(getch(), 0xE0);
    EXPECT_EQ(getch(), 0x1B);
    EXPECT_FALSE(kbhit());
}

TEST_F(ConsoleTest, ReadKeyWaitsForAKey) {
    const uint64_t frame = pc::FrameCount();
    // The key arrives ten frames after the call begins, so getch has to let the machine run while
    // it waits; otherwise the frame would never come.
    pc::ScheduleAt(frame + 10, [] { pc::PushKey(0x1C0D); });
    EXPECT_EQ(getch(), 0x0D);
    EXPECT_GE(pc::FrameCount(), frame + 10);
}

}  // namespace
}  // namespace displaytest
