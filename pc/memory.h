// The machine's memory: text video memory and the BIOS data area.
#pragma once

#include <cstdint>

namespace pc {

constexpr uint32_t kVideoBytes = 0x8000;
constexpr uint16_t kVideoSegment = 0xB800;
constexpr uint16_t kBiosDataSegment = 0x0040;

// The BIOS data area fields the machine keeps.
constexpr uint16_t kBdaShiftFlags = 0x17;
constexpr uint16_t kBdaCursorPos = 0x50;    // page 0: column, row
constexpr uint16_t kBdaCursorShape = 0x60;  // end, start

extern uint8_t video[kVideoBytes];
extern uint8_t biosdata[256];

void ResetMemory();

}  // namespace pc
