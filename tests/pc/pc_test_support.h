// Helpers for the virtual PC's tests: booting on the virtual clock and the VGA operations a DOS
// program makes, written out as port accesses.
#pragma once

#include <cstdint>
#include <string>

#include "pc/display.h"
#include "pc/machine.h"
#include "pc/pc.h"

namespace pctest {

inline pc::Settings VirtualSettings() {
    pc::Settings s;
    s.virtualclock = true;
    s.printer = "/dev/null";
    return s;
}

inline void BootVirtual(pc::Settings s = VirtualSettings()) {
    pc::AttachDisplay(pc::Display{});
    pc::Boot(s, "vexo test");
}

inline void WaitRetraceStart() {
    while (inp(0x3DA) & 0x08) {
    }
    while (!(inp(0x3DA) & 0x08)) {
    }
}

inline void WaitFrames(int n) {
    for (int i = 0; i < n; ++i) WaitRetraceStart();
}

// After a retrace start: moves the beam to the start of visible line n (1 to 399) by polling
// the display-disabled bit as the copper bars do, so that a write made next shows from line n.
inline void WaitLine(int n) {
    for (int i = 0; i < n; ++i) {
        while (inp(0x3DA) & 0x01) {
        }
        while (!(inp(0x3DA) & 0x01)) {
        }
    }
}

inline uint8_t CrtcRead(uint8_t index) {
    outp(0x3D4, index);
    return inp(0x3D5);
}

inline void CrtcWrite(uint8_t index, uint8_t value) {
    outpw(0x3D4, static_cast<uint16_t>(value << 8 | index));
}

inline void SetLineCompare(int v) {
    outp(0x3D4, 0x07);
    uint8_t ov = inp(0x3D5);
    outp(0x3D5, static_cast<uint8_t>((ov & ~0x10) | ((v >> 4) & 0x10)));
    outp(0x3D4, 0x09);
    uint8_t ms = inp(0x3D5);
    outp(0x3D5, static_cast<uint8_t>((ms & ~0x40) | ((v >> 3) & 0x40)));
    outp(0x3D4, 0x18);
    outp(0x3D5, static_cast<uint8_t>(v & 0xFF));
}

inline void SetStartAddress(uint16_t a) {
    CrtcWrite(0x0C, static_cast<uint8_t>(a >> 8));
    CrtcWrite(0x0D, static_cast<uint8_t>(a & 0xFF));
}

inline void AttrWrite(uint8_t index, uint8_t value) {
    inp(0x3DA);
    outp(0x3C0, static_cast<uint8_t>(index | 0x20));
    outp(0x3C0, value);
}

inline uint8_t AttrRead(uint8_t index) {
    inp(0x3DA);
    outp(0x3C0, static_cast<uint8_t>(index | 0x20));
    uint8_t v = inp(0x3C1);
    inp(0x3DA);
    return v;
}

inline void SetDac(uint8_t index, uint8_t r, uint8_t g, uint8_t b) {
    outp(0x3C8, index);
    outp(0x3C9, r);
    outp(0x3C9, g);
    outp(0x3C9, b);
}

inline pc::Rgb Pixel(const pc::Frame& f, int x, int y) {
    return f.pixels[y * pc::kFrameWidth + x];
}

}  // namespace pctest
