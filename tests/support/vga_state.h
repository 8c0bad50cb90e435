// Reading back what the registers say, for tests that watch the screen's layout.
#pragma once

#include "pc/machine.h"

// The line compare (the split) as the CRTC holds it: the low eight bits, bit 8 in Overflow
// bit 4 and bit 9 in Maximum Scan Line bit 6.
inline int LineCompare(const pc::VgaRegisters& regs) {
    return regs.crtc[0x18] | ((regs.crtc[0x07] >> 4) & 1) << 8 | ((regs.crtc[0x09] >> 6) & 1) << 9;
}
