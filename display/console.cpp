#include "display/console.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/program_state.h"
#include "pc/pc.h"

// The console always believes in an 80 x 25 screen of 160-byte rows at 0xB800, whatever the
// CRTC's offset makes of it; the cursor lives in the BIOS so the hardware cursor follows it.

namespace {

constexpr uint16_t kVideoSegment = 0xB800;
constexpr int kCols = SCREEN_GEOMETRY.cols;
constexpr int kRows = SCREEN_GEOMETRY.rows;
constexpr int kRowBytes = kCols * 2;

uint8_t textattribute = 0x07;
// The scan code of an extended key whose leading 0 the last getch returned.
int pendingscan = -1;

struct Cursor {
    int col, row;  // from 1
};

Cursor ReadCursor() {
    uint8_t row = 0, col = 0;
    BiosGetCursorPos(&row, &col);
    Cursor c{col + 1, row + 1};
    if (c.col > kCols) c.col = kCols;
    if (c.row > kRows) c.row = kRows;
    return c;
}

void WriteCursor(const Cursor& c) {
    BiosSetCursorPos(static_cast<uint8_t>(c.row - 1), static_cast<uint8_t>(c.col - 1));
}

uint8_t* CellAt(int col, int row) {
    return MK_FP(kVideoSegment, static_cast<uint16_t>((row - 1) * kRowBytes + (col - 1) * 2));
}

void BlankCells(uint8_t* cell, int count) {
    for (int i = 0; i < count; ++i) {
        cell[2 * i] = ' ';
        cell[2 * i + 1] = textattribute;
    }
}

void ScrollUp() {
    uint8_t* screen = CellAt(1, 1);
    std::memmove(screen, screen + kRowBytes, (kRows - 1) * kRowBytes);
    BlankCells(CellAt(1, kRows), kCols);
}

void Bell() {
    sound(880);
    delay(100);
    nosound();
}

void LineDown(Cursor& c) {
    if (c.row == kRows)
        ScrollUp();
    else
        ++c.row;
}

void PutByte(Cursor& c, uint8_t ch) {
    switch (ch) {
        case 0x0D:
            c.col = 1;
            return;
        case 0x0A:
            LineDown(c);
            return;
        case 0x07:
            Bell();
            return;
        case 0x08:
            if (c.col > 1) --c.col;
            return;
        default:
            break;
    }
    uint8_t* cell = CellAt(c.col, c.row);
    cell[0] = ch;
    cell[1] = textattribute;
    if (++c.col > kCols) {
        c.col = 1;
        LineDown(c);
    }
}

void PutBytes(const char* text, size_t length) {
    Cursor c = ReadCursor();
    for (size_t i = 0; i < length; ++i) PutByte(c, static_cast<uint8_t>(text[i]));
    WriteCursor(c);
}

}  // namespace

void gotoxy(int col, int row) {
    // Like the DOS console library: a position off the screen is ignored.
    if (col < 1 || col > kCols || row < 1 || row > kRows) return;
    WriteCursor(Cursor{col, row});
}

int wherex() {
    return ReadCursor().col;
}

int wherey() {
    return ReadCursor().row;
}

void textattr(uint8_t attr) {
    textattribute = attr;
}

void textcolor(uint8_t color) {
    textattribute = static_cast<uint8_t>((textattribute & 0x70) | (color & 0x8F));
}

void textbackground(uint8_t color) {
    textattribute = static_cast<uint8_t>((textattribute & 0x8F) | ((color << 4) & 0x70));
}

uint8_t gettextattr() {
    return textattribute;
}

int cprintf(const char* format, ...) {
    char local[512];
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int length = std::vsnprintf(local, sizeof local, format, args);
    va_end(args);
    if (length < 0) {
        va_end(again);
        return length;
    }
    if (static_cast<size_t>(length) < sizeof local) {
        va_end(again);
        PutBytes(local, static_cast<size_t>(length));
        return length;
    }
    std::vector<char> big(static_cast<size_t>(length) + 1);
    std::vsnprintf(big.data(), big.size(), format, again);
    va_end(again);
    PutBytes(big.data(), static_cast<size_t>(length));
    return length;
}

int cputs(const char* text) {
    size_t length = std::strlen(text);
    PutBytes(text, length);
    return length ? static_cast<uint8_t>(text[length - 1]) : 0;
}

void putch(uint8_t ch) {
    char byte = static_cast<char>(ch);
    PutBytes(&byte, 1);
}

void clrscr() {
    BlankCells(CellAt(1, 1), kCols * kRows);
    WriteCursor(Cursor{1, 1});
}

void clreol() {
    Cursor c = ReadCursor();
    BlankCells(CellAt(c.col, c.row), kCols - c.col + 1);
}

void insline() {
    Cursor c = ReadCursor();
    uint8_t* row = CellAt(1, c.row);
    std::memmove(row + kRowBytes, row, static_cast<size_t>(kRows - c.row) * kRowBytes);
    BlankCells(row, kCols);
}

bool kbhit() {
    return pendingscan >= 0 || BiosKeyAvailable();
}

int getch() {
    if (pendingscan >= 0) {
        int scan = pendingscan;
        pendingscan = -1;
        return scan;
    }
    uint16_t key = BiosReadKey();
    uint8_t ascii = key & 0xFF;
    uint8_t scan = key >> 8;
    // Grey cursor-block keys come with 0xE0; a typed character 0xE0 (Alt+224) has no scan code.
    if (ascii == 0 || (ascii == 0xE0 && scan != 0)) {
        pendingscan = scan;
        return 0;
    }
    return ascii;
}

void DropWaitingKeys() {
    // An extended key arrives as two reads; kbhit stays true until both are taken. The keys
    // the keyboard still holds for the program go as well.
    while (kbhit()) getch();
    DosFlushKeyboard();
}
