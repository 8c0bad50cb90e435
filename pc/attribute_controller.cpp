/*
 * Holds the register state behind ports 0x3C0 and 0x3C1 and turns text colours into DAC indexes.
 * Index and data writes share one port and alternate through a flip-flop, so a caller unsure of
 * the phase resets it before its first write. The writes here bump the VGA version only when a
 * stored value changes, while a full reset bumps it regardless.
 */
#include "pc/attribute_controller.h"

#include <cstring>

#include "pc/vga_version.h"

namespace pc {

AttributeController attr;

namespace {

constexpr uint8_t kMode3[kAttrRegisters] = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A,
    0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x0C, 0x00, 0x0F, 0x08, 0x00,
};

// Bits each register really has.
constexpr uint8_t kMask[kAttrRegisters] = {
    0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
    0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0xEF, 0xFF, 0x3F, 0x0F, 0x0F,
};

void SetPas(bool pas) {
    if (attr.pas == pas) return;
    attr.pas = pas;
    BumpVgaVersion();
}

}  // namespace

void ResetAttributeController() {
    std::memcpy(attr.regs, kMode3, sizeof attr.regs);
    attr.index = 0;
    attr.pas = true;
    attr.dataphase = false;
    BumpVgaVersion();
}

void AttrResetFlipFlop() {
    attr.dataphase = false;
}

void AttrWrite(uint8_t value) {
    if (!attr.dataphase) {
        attr.index = value & 0x1F;
        SetPas((value & 0x20) != 0);
        attr.dataphase = true;
        return;
    }
    // The phase turns back even when the data is then ignored, so index and data writes stay
    // paired.
    attr.dataphase = false;
    uint8_t i = attr.index;
    if (i >= kAttrRegisters) return;
    // The palette registers are reachable only while the display is off (PAS clear).
    if (i < 0x10 && attr.pas) return;
    // Masked before the comparison, so a write that differs only in bits the register lacks is no
    // change.
    uint8_t v = value & kMask[i];
    if (attr.regs[i] == v) return;
    attr.regs[i] = v;
    BumpVgaVersion();
}

uint8_t AttrReadIndex() {
    return static_cast<uint8_t>(attr.index | (attr.pas ? 0x20 : 0));
}

uint8_t AttrReadData() {
    return attr.index < kAttrRegisters ? attr.regs[attr.index] : 0;
}

uint8_t AttrDacIndex(uint8_t color) {
    uint8_t c = color & attr.regs[kAttrPlaneEnable] & 0x0F;
    uint8_t pal = attr.regs[c];
    uint8_t select = attr.regs[kAttrColorSelect];
    // With select 0x06 and palette value 0x14, bit 7 set gives 0x24 here and 0x64 in the end; bit
    // 7 clear gives 0x14 and 0x54.
    uint8_t low = (attr.regs[kAttrModeControl] & 0x80)
                      ? static_cast<uint8_t>((select & 0x03) << 4 | (pal & 0x0F))
                      : static_cast<uint8_t>(pal & 0x3F);
    return static_cast<uint8_t>((select & 0x0C) << 4 | low);
}

uint8_t AttrBorderDacIndex() {
    return attr.regs[kAttrOverscan];
}

int AttrPixelShift() {
    int pan = attr.regs[kAttrPanning] & 0x0F;
    // In 9-dot text 8 is the resting position and 0 to 7 move the picture one to eight pixels.
    return pan < 8 ? pan + 1 : 0;
}

}  // namespace pc
