#include "display/vga.h"

#include "driver/program_state.h"
#include "pc/pc.h"

namespace {

constexpr uint16_t kCrtcIndex = 0x3D4;
constexpr uint16_t kCrtcData = 0x3D5;
constexpr uint16_t kAttrWrite = 0x3C0;
constexpr uint16_t kAttrRead = 0x3C1;
constexpr uint16_t kInputStatus1 = 0x3DA;

constexpr uint8_t kVerticalRetrace = 0x08;
constexpr uint8_t kModeControl = 0x10;
constexpr uint8_t kPaletteAddressSource = 0x20;
constexpr uint8_t kBlinkEnable = 0x08;
constexpr uint8_t kPanningMode = 0x20;

// Index and value in one output, so that a frame's update fits in the retrace it waited for.
void WriteCrtc(uint8_t index, uint8_t value) {
    outpw(kCrtcIndex, static_cast<uint16_t>(value << 8 | index));
}

// One bit of a CRTC register, the others left as they are.
void SetCrtcBit(uint8_t index, uint8_t mask, bool on) {
    outp(kCrtcIndex, index);
    uint8_t value = inp(kCrtcData);
    value = static_cast<uint8_t>(on ? (value | mask) : (value & ~mask));
    outp(kCrtcData, value);
}

// The attribute controller's index/data flip-flop is shared with anything that reads 0x3DA,
// so the whole exchange runs with interrupts off.
void SetModeControlBit(uint8_t mask, bool on) {
    disable();
    inp(kInputStatus1);
    outp(kAttrWrite, kModeControl);
    uint8_t value = inp(kAttrRead);
    inp(kInputStatus1);
    outp(kAttrWrite, kPaletteAddressSource);
    value = static_cast<uint8_t>(on ? (value | mask) : (value & ~mask));
    inp(kInputStatus1);
    outp(kAttrWrite, kModeControl);
    outp(kAttrWrite, value);
    inp(kInputStatus1);
    outp(kAttrWrite, kPaletteAddressSource);
    enable();
}

bool InRetrace() {
    return (inp(kInputStatus1) & kVerticalRetrace) != 0;
}

}  // namespace

void SetStartAddress(uint16_t address) {
    WriteCrtc(0x0C, static_cast<uint8_t>(address >> 8));
    WriteCrtc(0x0D, static_cast<uint8_t>(address & 0xFF));
}

void ShowPage(int page) {
    SetStartAddress(static_cast<uint16_t>(page * state.screen.cols * state.screen.rows));
}

void SetPresetRowScan(uint8_t value) {
    WriteCrtc(0x08, value);
}

void SetLineCompare(int value) {
    const unsigned v = static_cast<unsigned>(value) & 0x3FF;
    SetCrtcBit(0x07, 0x10, (v & 0x100) != 0);  // Overflow bit 4: line compare bit 8
    SetCrtcBit(0x09, 0x40, (v & 0x200) != 0);  // Maximum Scan Line bit 6: line compare bit 9
    outp(kCrtcIndex, 0x18);
    outp(kCrtcData, static_cast<uint8_t>(v & 0xFF));
}

void SetPixelPanning(uint8_t value) {
    inp(kInputStatus1);
    outp(kAttrWrite, 0x13 | kPaletteAddressSource);
    outp(kAttrWrite, value | kPaletteAddressSource);
}

void SetBlink(bool on) {
    SetModeControlBit(kBlinkEnable, on);
}

void SetPanningMode(bool on) {
    SetModeControlBit(kPanningMode, on);
}

void WaitRetraceStart() {
    while (InRetrace()) {
    }
    while (!InRetrace()) {
    }
}

void WaitNoRetrace() {
    while (InRetrace()) {
    }
}

void WaitRetrace() {
    while (!InRetrace()) {
    }
}
