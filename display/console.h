// The text console: positioned, coloured output straight into video memory, and keys without
// echo. Rows of 160 bytes, 80 × 25, cursor from (1, 1).
#pragma once

#include <cstdint>

void gotoxy(int col, int row);
int wherex();
int wherey();
void textattr(uint8_t attr);
void textcolor(uint8_t color);       // bits 0-3 and 7 from color
void textbackground(uint8_t color);  // bits 4-6 from color
uint8_t gettextattr();
int cprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int cputs(const char* text);
void putch(uint8_t ch);
void clrscr();
void clreol();
void insline();
bool kbhit();
int getch();  // the ASCII code, or 0 and then the scan code at the next call
// Reads and throws away every key that is waiting, so that a held key never queues commands
// behind a slow smooth scroll.
void DropWaitingKeys();
