#include "pc/crtc.h"

#include <algorithm>
#include <cstring>

#include "pc/machine.h"
#include "pc/vga_version.h"

namespace pc {

Crtc crtc;

namespace {

// What the VGA BIOS programs for 80 x 25 colour text with 9 x 16 cells and 400 lines. Vertical
// Retrace End (0x11) has bit 7 set: registers 0 to 7 are write-protected.
constexpr uint8_t kMode3[kCrtcRegisters] = {
    0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00, 0x4F, 0x0D, 0x0E, 0x00,
    0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF,
};

constexpr uint8_t kOverflowLineCompare8 = 0x10;

}  // namespace

void ResetCrtc() {
    std::memcpy(crtc.regs, kMode3, sizeof crtc.regs);
    crtc.index = 0;
    crtc.startlatch = 0;
    crtc.presetlatch = 0;
    BumpVgaVersion();
}

void CrtcWriteIndex(uint8_t value) {
    crtc.index = value & 0x3F;
}

void CrtcWriteData(uint8_t value) {
    uint8_t i = crtc.index;
    if (i >= kCrtcRegisters) return;
    uint8_t old = crtc.regs[i];
    uint8_t updated = value;
    if (i <= kCrtcOverflow && (crtc.regs[kCrtcRetraceEnd] & 0x80)) {
        // The protect bit covers the horizontal timing and the overflow, but not the line
        // compare's bit 8 that shares the Overflow register.
        if (i != kCrtcOverflow) return;
        updated = (old & ~kOverflowLineCompare8) | (value & kOverflowLineCompare8);
    }
    if (updated == old) return;
    crtc.regs[i] = updated;
    BumpVgaVersion();
}

uint8_t CrtcReadData() {
    return crtc.index < kCrtcRegisters ? crtc.regs[crtc.index] : 0xFF;
}

// A latch that takes a new value changes the picture as much as a register write does.
void CrtcLatchStartAddress() {
    uint16_t start = CrtcStartAddress();
    if (crtc.startlatch == start) return;
    crtc.startlatch = start;
    BumpVgaVersion();
}

void CrtcLatchPresetRowScan() {
    uint8_t preset = crtc.regs[kCrtcPresetRowScan] & 0x1F;
    if (crtc.presetlatch == preset) return;
    crtc.presetlatch = preset;
    BumpVgaVersion();
}

uint16_t CrtcStartAddress() {
    return static_cast<uint16_t>(crtc.regs[kCrtcStartHigh] << 8 | crtc.regs[kCrtcStartLow]);
}

uint16_t CrtcLineCompare() {
    return static_cast<uint16_t>(crtc.regs[kCrtcLineCompare] |
                                 (crtc.regs[kCrtcOverflow] & kOverflowLineCompare8) << 4 |
                                 (crtc.regs[kCrtcMaxScanLine] & 0x40) << 3);
}

uint16_t CrtcCursorLocation() {
    return static_cast<uint16_t>(crtc.regs[kCrtcCursorHigh] << 8 | crtc.regs[kCrtcCursorLow]);
}

int CrtcCellHeight() {
    return (crtc.regs[kCrtcMaxScanLine] & 0x1F) + 1;
}

int CrtcRowCells() {
    return crtc.regs[kCrtcOffset] * 2;
}

int CrtcRetraceStartLine() {
    int start = crtc.regs[kCrtcRetraceStart] | (crtc.regs[kCrtcOverflow] & 0x04) << 6 |
                (crtc.regs[kCrtcOverflow] & 0x80) << 2;
    // The frame keeps its 449 lines and 400 visible ones; a retrace start outside the blanking
    // between them would make no picture a monitor could show.
    return std::clamp(start, kVisibleLines, kLinesPerFrame - 1);
}

int CrtcRetraceEndLine() {
    // The retrace ends when the low four bits of the line counter match the end register.
    int start = CrtcRetraceStartLine();
    int endbits = crtc.regs[kCrtcRetraceEnd] & 0x0F;
    int length = ((endbits - start) & 0x0F);
    if (length == 0) length = 16;
    return std::min(start + length, kLinesPerFrame);
}

}  // namespace pc
