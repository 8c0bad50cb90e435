// The CRT controller (ports 0x3D4 index, 0x3D5 data) as a VGA has it in mode 3.
#pragma once

#include <cstdint>

namespace pc {

constexpr int kCrtcRegisters = 25;
constexpr uint8_t kCrtcOverflow = 0x07, kCrtcPresetRowScan = 0x08, kCrtcMaxScanLine = 0x09,
                  kCrtcCursorStart = 0x0A, kCrtcCursorEnd = 0x0B, kCrtcStartHigh = 0x0C,
                  kCrtcStartLow = 0x0D, kCrtcCursorHigh = 0x0E, kCrtcCursorLow = 0x0F,
                  kCrtcRetraceStart = 0x10, kCrtcRetraceEnd = 0x11, kCrtcOffset = 0x13,
                  kCrtcLineCompare = 0x18;

struct Crtc {
    uint8_t regs[kCrtcRegisters];
    uint8_t index;
    // The CRTC loads the start address into its address counter at the start of vertical
    // retrace and the preset row scan into its row counter at the top of the frame; writes in
    // between show from the next frame on, which is what lets a program flip pages or scroll
    // without tearing.
    uint16_t startlatch;
    uint8_t presetlatch;
};

extern Crtc crtc;

void ResetCrtc();  // mode 3 defaults
void CrtcWriteIndex(uint8_t value);
void CrtcWriteData(uint8_t value);
uint8_t CrtcReadData();

void CrtcLatchStartAddress();
void CrtcLatchPresetRowScan();

uint16_t CrtcStartAddress();    // the registers as written, in cells
uint16_t CrtcLineCompare();     // all ten bits
uint16_t CrtcCursorLocation();  // in cells
int CrtcCellHeight();           // maximum scan line + 1
int CrtcRowCells();             // cells from one text row to the next (2 x offset)
// First and one-past-last line of the vertical retrace, from its start and end registers.
int CrtcRetraceStartLine();
int CrtcRetraceEndLine();

}  // namespace pc
