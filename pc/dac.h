// The colour look-up table (DAC): ports 0x3C6 pixel mask, 0x3C7 read index (and state on read),
// 0x3C8 write index, 0x3C9 data, three 6-bit components per entry.
#pragma once

#include <cstdint>

#include "pc/machine.h"

namespace pc {

struct Dac {
    uint8_t rgb[256][3];
    uint8_t readindex, readcomponent;
    uint8_t writeindex, writecomponent;
    uint8_t pending[3];  // a VGA commits an entry when its third component arrives
    bool readmode;       // the last index written was the read index
    uint8_t mask;
    Rgb rgb8[256];  // the entries scaled to 8 bits, kept in step with rgb
};

extern Dac dac;

void ResetDac();  // the standard mode-3 palette
void DacWriteReadIndex(uint8_t index);
void DacWriteWriteIndex(uint8_t index);
void DacWriteData(uint8_t value);
uint8_t DacReadData();
uint8_t DacState();
uint8_t DacWriteIndexValue();
void DacWriteMask(uint8_t value);

// 6-bit component to 8 bits, rounded (21 -> 85, 42 -> 170, 63 -> 255).
constexpr uint8_t Scale6To8(uint8_t v) {
    return static_cast<uint8_t>(((v & 63) * 255 + 31) / 63);
}

inline Rgb DacColor(uint8_t index) {
    return dac.rgb8[index & dac.mask];
}

}  // namespace pc
