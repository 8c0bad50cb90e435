// The attribute controller (port 0x3C0 index and data written alternately, 0x3C1 data read).
#pragma once

#include <cstdint>

namespace pc {

constexpr int kAttrRegisters = 21;
constexpr uint8_t kAttrModeControl = 0x10, kAttrOverscan = 0x11, kAttrPlaneEnable = 0x12,
                  kAttrPanning = 0x13, kAttrColorSelect = 0x14;

struct AttributeController {
    uint8_t regs[kAttrRegisters];
    uint8_t index;
    bool pas;        // palette address source: the display shows a picture only while it is set
    bool dataphase;  // the flip-flop: the next write to 0x3C0 is data
};

extern AttributeController attr;

void ResetAttributeController();  // mode 3 defaults, flip-flop at index
void AttrResetFlipFlop();         // a read of Input Status 1 does this
void AttrWrite(uint8_t value);
uint8_t AttrReadIndex();
uint8_t AttrReadData();

// The DAC entry that a text colour (0 to 15) reaches through the palette registers.
uint8_t AttrDacIndex(uint8_t color);
// The DAC entry of the overscan (border) colour.
uint8_t AttrBorderDacIndex();
// Shift to the left in pixels for the current panning register in 9-dot text.
int AttrPixelShift();

}  // namespace pc
