#include "display/vga.h"

#include "base/program_state.h"
#include "pc/pc.h"

namespace {

// The registers the viewer writes, by index.
constexpr uint8_t CRTC_OVERFLOW = 0x07;  // bit 4: line compare bit 8
constexpr uint8_t CRTC_PRESET_ROW_SCAN = 0x08;
constexpr uint8_t CRTC_MAX_SCAN_LINE = 0x09;  // bit 6: line compare bit 9
constexpr uint8_t CRTC_START_HIGH = 0x0C;
constexpr uint8_t CRTC_START_LOW = 0x0D;
constexpr uint8_t CRTC_OFFSET = 0x13;        // words from one display row to the next
constexpr uint8_t CRTC_LINE_COMPARE = 0x18;  // low eight bits
constexpr uint8_t ATTR_MODE_CONTROL = 0x10;
constexpr uint8_t ATTR_OVERSCAN = 0x11;
constexpr uint8_t ATTR_PANNING = 0x13;
// Set with an attribute index, it gives the palette back to the display, which stays on.
constexpr uint8_t ATTR_PALETTE_SOURCE = 0x20;

constexpr uint8_t MODE_BLINK = 0x08;
constexpr uint8_t MODE_PANNING = 0x20;  // the lines below the split are not panned

// Index and value in one output, so that a frame's update fits in the retrace it waited for.
void WriteCrtc(uint8_t index, uint8_t value) {
    outpw(VGA_CRTC_INDEX, static_cast<uint16_t>(value << 8 | index));
}

// One bit of a CRTC register, the others left as they are.
void SetCrtcBit(uint8_t index, uint8_t mask, bool on) {
    outp(VGA_CRTC_INDEX, index);
    uint8_t value = inp(VGA_CRTC_DATA);
    value = static_cast<uint8_t>(on ? (value | mask) : (value & ~mask));
    outp(VGA_CRTC_DATA, value);
}

// The attribute controller's index/data flip-flop is shared with anything that reads 0x3DA,
// so the whole exchange runs with interrupts off.
void SetModeControlBit(uint8_t mask, bool on) {
    disable();
    inp(VGA_INPUT_STATUS_1);
    outp(VGA_ATTR_WRITE, ATTR_MODE_CONTROL);
    uint8_t value = inp(VGA_ATTR_READ);
    inp(VGA_INPUT_STATUS_1);
    outp(VGA_ATTR_WRITE, ATTR_PALETTE_SOURCE);
    value = static_cast<uint8_t>(on ? (value | mask) : (value & ~mask));
    inp(VGA_INPUT_STATUS_1);
    outp(VGA_ATTR_WRITE, ATTR_MODE_CONTROL);
    outp(VGA_ATTR_WRITE, value);
    inp(VGA_INPUT_STATUS_1);
    outp(VGA_ATTR_WRITE, ATTR_PALETTE_SOURCE);
    enable();
}

bool InRetrace() {
    return (inp(VGA_INPUT_STATUS_1) & IS1_VERTICAL_RETRACE) != 0;
}

}  // namespace

void SetStartAddress(uint16_t address) {
    WriteCrtc(CRTC_START_HIGH, static_cast<uint8_t>(address >> 8));
    WriteCrtc(CRTC_START_LOW, static_cast<uint8_t>(address & 0xFF));
}

void ShowPage(int page) {
    SetStartAddress(static_cast<uint16_t>(page * state.screen.cols * state.screen.rows));
}

void SetPresetRowScan(uint8_t value) {
    WriteCrtc(CRTC_PRESET_ROW_SCAN, value);
}

void SetLineCompare(int value) {
    const unsigned v = static_cast<unsigned>(value) & 0x3FF;
    SetCrtcBit(CRTC_OVERFLOW, 0x10, (v & 0x100) != 0);
    SetCrtcBit(CRTC_MAX_SCAN_LINE, 0x40, (v & 0x200) != 0);
    outp(VGA_CRTC_INDEX, CRTC_LINE_COMPARE);
    outp(VGA_CRTC_DATA, static_cast<uint8_t>(v & 0xFF));
}

void SetPixelPanning(uint8_t value) {
    inp(VGA_INPUT_STATUS_1);
    outp(VGA_ATTR_WRITE, ATTR_PANNING | ATTR_PALETTE_SOURCE);
    outp(VGA_ATTR_WRITE, value | ATTR_PALETTE_SOURCE);
}

void SetVirtualWidth(uint8_t cells) {
    // The offset counts words of two cells.
    WriteCrtc(CRTC_OFFSET, cells / 2);
}

void SetOverscan(uint8_t color) {
    inp(VGA_INPUT_STATUS_1);
    outp(VGA_ATTR_WRITE, ATTR_OVERSCAN | ATTR_PALETTE_SOURCE);
    outp(VGA_ATTR_WRITE, color);
}

void SetBlink(bool on) {
    SetModeControlBit(MODE_BLINK, on);
}

void SetPanningMode(bool on) {
    SetModeControlBit(MODE_PANNING, on);
}

void EnterViewerLayout() {
    SetVirtualWidth(state.screen.vcols);
    ShowPage(VIEW_PAGE);
    state.statusheight = state.screen.cellh;
    SetLineCompare(state.screen.scanlines - state.statusheight - 1);
    SetBlink(false);
    SetPanningMode(true);
}

void LeaveViewerLayout() {
    ShowPage(0);
    SetLineCompare(-1);
    SetBlink(true);
    SetPanningMode(false);
    SetVirtualWidth(state.screen.cols);
}

void SlideSplit(int from, int to, int step) {
    constexpr int LANDING = 4;
    if (from > to) {
        for (int v = from; to + LANDING < v; v -= step) {
            WaitRetraceStart();
            SetLineCompare(v);
        }
    } else {
        for (int v = from; v < to - LANDING; v += step) {
            WaitRetraceStart();
            SetLineCompare(v);
        }
    }
    WaitRetraceStart();
    SetLineCompare(to);
}

void WaitRetraceStart() {
    while (InRetrace()) {
    }
    while (!InRetrace()) {
    }
}

void WaitRetraceStartWorking(bool (*work)()) {
    while (InRetrace()) {
    }
    while (!InRetrace()) {
        if (!work()) {
            WaitRetrace();
            return;
        }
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
