// A reference to one display line: its length in bytes of cells (two per cell) and its first
// cell. The empty reference (0, null) stands for an empty and for a missing line.
#pragma once

#include <cstdint>

struct LineRef {
    int32_t len;    // bytes of cells; the view may make it 0 or negative (a row left of hoff)
    uint8_t* text;  // first cell: character byte, then attribute byte
};

constexpr LineRef NO_LINE{0, nullptr};

constexpr uint8_t TEXT_ATTR = 0x03;  // ordinary characters
constexpr uint8_t CTRL_ATTR = 0x0F;  // control characters, tab marker, form feed, NUL
