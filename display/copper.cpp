#include "display/copper.h"

#include <cstdio>
#include <cstdlib>

#include "base/fatal.h"
#include "base/program_state.h"
#include "display/vga.h"
#include "pc/pc.h"

namespace {

constexpr uint16_t kMaxCopperSize = 127;
constexpr uint16_t kMinCopperSize = 2;

[[noreturn]] void CopperFail(const char* format, int limit) {
    Fatal(FatalScreen::Leave, 1, nullptr, format, limit);
}

// Rides on the beam: returns as the next horizontal blanking begins.
void WaitNextBlanking() {
    while (inp(VGA_INPUT_STATUS_1) & IS1_DISPLAY_DISABLED) {
    }
    while (!(inp(VGA_INPUT_STATUS_1) & IS1_DISPLAY_DISABLED)) {
    }
}

void SetBackgroundGrey(uint8_t level) {
    for (int i = 0; i < 3; ++i) outp(VGA_DAC_DATA, level);
}

}  // namespace

void CopperInit(uint16_t size) {
    if (size > kMaxCopperSize) CopperFail("Copper Size exceeded (max. %d)", kMaxCopperSize);
    // Below 2 the half height is 0 and the step would divide by it.
    if (size < kMinCopperSize) CopperFail("Copper Size too small (min. %d)", kMinCopperSize);
    state.coppersize = size;
    state.copperhalf = static_cast<uint16_t>(size / 2 - 1);
    state.copperlast = static_cast<uint16_t>(size - 1);
    state.copperstep = static_cast<uint8_t>((128 / (size / 2)) / state.screen.copperdiv);
}

void CopperDraw(uint16_t position) {
    const int p = position;
    const int end = p + state.coppersize;
    WaitRetraceStart();
    for (int n = 1; n <= end; ++n) {
        int d = n - p;
        if (d > state.copperhalf) d = state.copperlast - d;
        if (d < 0) d = 0;
        // Everything but the colour bytes is done before the wait, so that the change falls
        // inside the blanking.
        outp(VGA_DAC_WRITE_INDEX, 0);
        const uint8_t level = d == 0 ? 0 : static_cast<uint8_t>(state.copperstep * d - 1);
        disable();
        WaitNextBlanking();
        SetBackgroundGrey(level);
    }
    while (!(inp(VGA_INPUT_STATUS_1) & IS1_DISPLAY_DISABLED)) {
    }
    outp(VGA_DAC_WRITE_INDEX, 0);
    SetBackgroundGrey(0);
    enable();
}
