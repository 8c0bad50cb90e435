#include "display/status_line.h"

#include <cstdio>
#include <cstring>

#include "base/program_name.h"
#include "base/program_state.h"
#include "display/console.h"
#include "view/view.h"

namespace {

// Code page 437: shades, the triple bar and the bullet.
constexpr char kLeftPad[] = "      \xB0\xB1\xB2";
constexpr char kRightPad[] = "\xB2\xB1\xB0      ";
constexpr int kPadLength = 9;
constexpr char kFrameOpen[] = "-=\xF0[";
constexpr char kFrameClose[] = "]\xF0=-";
constexpr char kBullet[] = "\xF9";
constexpr char kShade[] = "\xB0\xB1\xB0";

constexpr uint8_t kPadAttr = 0x19;
constexpr uint8_t kFrameAttr = 0x9B;
constexpr uint8_t kInitialAttr = 0x96;  // colour 6: the entry the timer pulses
constexpr uint8_t kKeyAttr = 0x9E;
constexpr uint8_t kValueAttr = 0x9F;
constexpr uint8_t kShadeAttr = 0x91;

void Piece(uint8_t attr, const char* text) {
    textattr(attr);
    cputs(text);
}

void PieceN(uint8_t attr, const char* text, int count) {
    textattr(attr);
    cprintf("%.*s", count, text);
}

// The current line at column col (from 0). The busy spinner turns in the cell right after its
// last digit, so that it covers none of a number longer than six digits.
void PrintLineNumber(int col) {
    textattr(kValueAttr);
    const int width = cprintf("%06ld", static_cast<long>(currentLine(state.view)));
    busycell = MK_FP(state.screen.vseg, static_cast<uint16_t>((col + width) * 2));
}

}  // namespace

uint8_t DrawStatusLine() {
    const char* name = state.file.name;
    const int n = static_cast<int>(strnlen(name, sizeof state.file.name));
    const int h = n / 2;
    // The pads take what the name leaves, so the row is 80 characters for names of 1 to 12.
    const int left = kPadLength - h;
    int right = 10 - (n + 1) / 2;
    if (right > kPadLength) right = kPadLength;
    const int namelength = static_cast<int>(std::strlen(ProgramName));

    const int col = left + 4 + namelength + 1 + n + 4 + 3 + 4;

    gotoxy(1, 1);
    PieceN(kPadAttr, kLeftPad + (kPadLength - left), left);
    Piece(kFrameAttr, kFrameOpen);
    PieceN(kInitialAttr, ProgramName, 1);
    Piece(kKeyAttr, ProgramName + 1);
    Piece(kFrameAttr, kBullet);
    PieceN(kValueAttr, name, n);
    Piece(kFrameAttr, kFrameClose);
    Piece(kShadeAttr, kShade);
    Piece(kFrameAttr, kFrameOpen);
    PrintLineNumber(col);
    Piece(kFrameAttr, ":");
    textattr(kValueAttr);
    // An offset past 999 takes a cell of the right pad for each further digit.
    const int digits = cprintf("%03u", static_cast<unsigned>(state.view->hoff));
    right -= digits - 3;
    Piece(kFrameAttr, kFrameClose);
    Piece(kShadeAttr, kShade);
    Piece(kFrameAttr, kFrameOpen);
    Piece(kKeyAttr, "F1");
    Piece(kFrameAttr, kBullet);
    Piece(kValueAttr, "Help ");
    Piece(kKeyAttr, "Esc");
    Piece(kFrameAttr, kBullet);
    Piece(kValueAttr, "Quit");
    Piece(kFrameAttr, kFrameClose);
    PieceN(kPadAttr, kRightPad, right);

    return static_cast<uint8_t>(col);
}

void UpdateLinePos(uint8_t col) {
    gotoxy(col + 1, 1);
    PrintLineNumber(col);
    // Park the cursor on the console row that the wide display rows keep out of sight.
    gotoxy(1, 2);
}

// The notice over the whole status row: the program and file as the status line names them,
// then the text, cut to the row.
void ShowStatusNotice(const char* text) {
    const int cols = state.screen.cols;
    char row[256];
    std::snprintf(row, sizeof row, " %s", text);
    gotoxy(1, 1);
    textattr(kFrameAttr);
    cputs("-=\xF0[");
    textattr(kInitialAttr);
    cprintf("%.1s", ProgramName);
    textattr(kKeyAttr);
    cputs(ProgramName + 1);
    textattr(kFrameAttr);
    cputs("\xF9");
    textattr(kValueAttr);
    cputs(state.file.name);
    textattr(kFrameAttr);
    cputs("]\xF0=-");
    const int used = 4 + static_cast<int>(std::strlen(ProgramName)) + 1 +
                     static_cast<int>(std::strlen(state.file.name)) + 4;
    textattr(kKeyAttr);
    cprintf("%-*.*s", cols - used, cols - used, row);
    gotoxy(1, 2);
}
