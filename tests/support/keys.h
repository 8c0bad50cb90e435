// Keys as the BIOS keyboard buffer holds them: scan code << 8 | ASCII. Extended keys have
// ASCII 0, the grey cursor block 0xE0.
#pragma once

#include <cstdint>

constexpr uint16_t KEY_ESC = 0x011B, KEY_BACKSPACE = 0x0E08, KEY_ENTER = 0x1C0D;
constexpr uint16_t KEY_CTRL_C = 0x2E03, KEY_CTRL_U = 0x1615;
constexpr uint16_t KEY_J = 0x246A, KEY_K = 0x256B, KEY_N = 0x316E, KEY_SHIFT_N = 0x314E,
                   KEY_X = 0x2D78, KEY_Y = 0x1579;
constexpr uint16_t KEY_F1 = 0x3B00, KEY_F2 = 0x3C00, KEY_F3 = 0x3D00, KEY_F7 = 0x4100;
constexpr uint16_t KEY_UP = 0x4800, KEY_DOWN = 0x5000, KEY_LEFT = 0x4B00, KEY_RIGHT = 0x4D00;
constexpr uint16_t KEY_PGUP = 0x4900, KEY_PGDN = 0x5100, KEY_HOME = 0x4700, KEY_END = 0x4F00;
constexpr uint16_t KEY_INS = 0x5200, KEY_DEL = 0x5300;
constexpr uint16_t KEY_CTRL_LEFT = 0x7300, KEY_CTRL_RIGHT = 0x7400;
constexpr uint16_t KEY_CTRL_PGUP = 0x8400, KEY_CTRL_PGDN = 0x7600;
constexpr uint16_t KEY_GREY_LEFT = 0x4BE0, KEY_GREY_HOME = 0x47E0;
constexpr uint16_t KEY_GRAY_STAR = 0x372A, KEY_GRAY_PLUS = 0x4E2B, KEY_GRAY_MINUS = 0x4A2D,
                   KEY_GRAY_SLASH = 0x352F;
