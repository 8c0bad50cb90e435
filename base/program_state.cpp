#include "base/program_state.h"

#include <array>

ProgramState state;

int16_t animspeed = 1;
uint16_t vstep = 2;
uint16_t hstep = 3;
uint8_t statuscol = 0;
volatile uint16_t printreq = 0;
uint8_t* volatile busycell = nullptr;
uint16_t animup = 0;
uint8_t animinit = 0;

namespace {

// Entries 0 to 63 follow the EGA rule; 64 to 255, never shown in text mode, hold warm browns
// and beiges whose components are multiples of 4.
constexpr std::array<uint8_t, 768> MakeDefaultPalette() {
    std::array<uint8_t, 768> p{};
    for (int i = 0; i < 64; ++i) {
        p[3 * i] = ((i & 4) ? 42 : 0) + ((i & 32) ? 21 : 0);
        p[3 * i + 1] = ((i & 2) ? 42 : 0) + ((i & 16) ? 21 : 0);
        p[3 * i + 2] = ((i & 1) ? 42 : 0) + ((i & 8) ? 21 : 0);
    }
    for (int i = 64; i < 256; ++i) {
        int k = i - 64;  // 0 to 191
        p[3 * i] = static_cast<uint8_t>((32 + k / 6) / 4 * 4);
        p[3 * i + 1] = static_cast<uint8_t>((20 + k / 8) / 4 * 4);
        p[3 * i + 2] = static_cast<uint8_t>((8 + k / 12) / 4 * 4);
    }
    return p;
}

constexpr std::array<uint8_t, 768> kDefaultPalette = MakeDefaultPalette();

}  // namespace

uint8_t defpal[768] = {};

namespace {
// defpal is writable (the start-up recolours entry 20), so it is filled from the constant table
// before main runs.
[[maybe_unused]] const bool defpalready = [] {
    for (int i = 0; i < 768; ++i) defpal[i] = kDefaultPalette[i];
    return true;
}();
}  // namespace

void InitScrollSteps() {
    const uint8_t h = state.screen.cellh;
    const uint8_t w = state.screen.cellw;
    if (h % 2 != 0)
        vstep = (h % 3 == 0) ? 3 : 1;
    else
        vstep = 2;
    if (h / vstep < 3) vstep = 1;
    if (w % 3 == 0)
        hstep = 3;
    else
        hstep = (w % 2 != 0) ? 1 : 2;
}

void RestoreLocks(uint8_t flags) {
    uint8_t* kbflags = MK_FP(0x0040, 0x0017);
    for (uint8_t bit : {KF_NUM, KF_CAPS, KF_SCROLL}) {
        if (flags & bit)
            *kbflags |= bit;
        else
            *kbflags &= static_cast<uint8_t>(~bit);
    }
    BiosKeyAvailable();  // keystroke status: the BIOS brings the keyboard lights up to date
}
