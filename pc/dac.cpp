#include "pc/dac.h"

#include "pc/vga_version.h"

namespace pc {

Dac dac;

namespace {

void SetEntry(int i, uint8_t r, uint8_t g, uint8_t b) {
    dac.rgb[i][0] = r & 63;
    dac.rgb[i][1] = g & 63;
    dac.rgb[i][2] = b & 63;
    dac.rgb8[i] = Rgb{Scale6To8(r), Scale6To8(g), Scale6To8(b)};
}

// The EGA's 64 colours: bits 2, 1, 0 add two thirds of red, green, blue; bits 5, 4, 3 one third.
uint8_t EgaComponent(int entry, int primarybit, int secondarybit) {
    return static_cast<uint8_t>(((entry >> primarybit) & 1) * 42 +
                                ((entry >> secondarybit) & 1) * 21);
}

}  // namespace

void ResetDac() {
    // A VGA BIOS loads the 64 EGA colours for the 16-colour text modes; entries 64 to 255, which
    // text never shows, repeat them.
    for (int i = 0; i < 256; ++i) {
        int e = i & 63;
        SetEntry(i, EgaComponent(e, 2, 5), EgaComponent(e, 1, 4), EgaComponent(e, 0, 3));
    }
    dac.readindex = dac.readcomponent = 0;
    dac.writeindex = dac.writecomponent = 0;
    dac.readmode = false;
    dac.mask = 0xFF;
    BumpVgaVersion();
}

void DacWriteReadIndex(uint8_t index) {
    dac.readindex = index;
    dac.readcomponent = 0;
    dac.readmode = true;
}

void DacWriteWriteIndex(uint8_t index) {
    dac.writeindex = index;
    dac.writecomponent = 0;
    dac.readmode = false;
}

void DacWriteData(uint8_t value) {
    dac.pending[dac.writecomponent++] = value & 63;
    if (dac.writecomponent < 3) return;
    dac.writecomponent = 0;
    uint8_t i = dac.writeindex++;
    if (dac.rgb[i][0] != dac.pending[0] || dac.rgb[i][1] != dac.pending[1] ||
        dac.rgb[i][2] != dac.pending[2]) {
        SetEntry(i, dac.pending[0], dac.pending[1], dac.pending[2]);
        BumpVgaVersion();
    }
}

uint8_t DacReadData() {
    uint8_t v = dac.rgb[dac.readindex][dac.readcomponent++];
    if (dac.readcomponent == 3) {
        dac.readcomponent = 0;
        ++dac.readindex;
    }
    return v;
}

uint8_t DacState() {
    return dac.readmode ? 0x03 : 0x00;
}

uint8_t DacWriteIndexValue() {
    return dac.writeindex;
}

void DacWriteMask(uint8_t value) {
    if (dac.mask == value) return;
    dac.mask = value;
    BumpVgaVersion();
}

}  // namespace pc
