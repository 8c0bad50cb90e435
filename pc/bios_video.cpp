/*
 * Carries out video BIOS calls by updating the emulated registers and the BIOS data area together.
 * Each Bios call runs a program step before it touches that state. The cursor is kept in two
 * forms: the data area holds position and shape as the caller gave them, which the get calls
 * return, while the CRTC holds a linear cell address and the scaled shape.
 */
#include "pc/bios_video.h"

#include "pc/attribute_controller.h"
#include "pc/crtc.h"
#include "pc/dac.h"
#include "pc/memory.h"
#include "pc/pc.h"
#include "pc/program_step.h"
#include "pc/vga_version.h"

namespace pc {

namespace {

constexpr uint16_t kCols = kTextColumns, kRows = kTextRows;

// Puts the index register back afterwards, so a program that selected a register before a BIOS
// call still writes its data to that one.
void SetCrtc(uint8_t index, uint8_t value) {
    uint8_t saved = crtc.index;
    CrtcWriteIndex(index);
    CrtcWriteData(value);
    crtc.index = saved;
}

// A VGA BIOS emulates the CGA's cursor shapes, given for 8-line cells, in its 16-line cells:
// the underline 6-7 becomes 13-14 and a block keeps its share of the cell.
void ScaleCursorShape(uint8_t& start, uint8_t& end) {
    // Shapes that already use lines above 7, and reversed ones, pass through unchanged.
    if (start > 7 || end > 7 || start > end) return;
    if (end >= 6 && end - start <= 1) {
        start = static_cast<uint8_t>(14 - (end - start));
        end = 14;
    } else {
        // Each old line becomes two, and the end takes the second of its pair: 4-7 becomes 8-15.
        start = static_cast<uint8_t>(start * 2);
        end = static_cast<uint8_t>(end * 2 + 1);
    }
}

void WriteCursorShape(uint8_t start, uint8_t end) {
    // Stored unscaled, with the end in the low byte, so that BiosGetCursorShape returns just what
    // was set.
    biosdata[kBdaCursorShape] = end;
    biosdata[kBdaCursorShape + 1] = start;
    // Start values with bit 5 set and bit 6 clear are the CGA's "no cursor".
    bool hidden = (start & 0x60) == 0x20;
    uint8_t s = start & 0x1F, e = end & 0x1F;
    ScaleCursorShape(s, e);
    // The register bits outside the shape and the hide bit are carried over from their current
    // values.
    SetCrtc(kCrtcCursorStart,
            static_cast<uint8_t>((crtc.regs[kCrtcCursorStart] & 0xC0) | (hidden ? 0x20 : 0) | s));
    SetCrtc(kCrtcCursorEnd, static_cast<uint8_t>((crtc.regs[kCrtcCursorEnd] & 0xE0) | e));
}

void WriteCursorPos(uint8_t row, uint8_t col) {
    biosdata[kBdaCursorPos] = col;
    biosdata[kBdaCursorPos + 1] = row;
    uint16_t cols = BdaWord(kBdaColumns);
    // The page start is in bytes and the CRTC counts two-byte cells, hence the half. With page
    // start 0 and 80 columns, row 2, column 5 gives 165, or 0x00A5.
    uint16_t location = static_cast<uint16_t>(BdaWord(kBdaPageStart) / 2 + row * cols + col);
    SetCrtc(kCrtcCursorHigh, static_cast<uint8_t>(location >> 8));
    SetCrtc(kCrtcCursorLow, static_cast<uint8_t>(location & 0xFF));
}

}  // namespace

void SetTextMode3(bool clear) {
    if (clear) {
        for (uint32_t i = 0; i < kVideoBytes; i += 2) {
            video[i] = ' ';
            video[i + 1] = 0x07;
        }
    }
    ResetCrtc();
    ResetAttributeController();
    ResetDac();
    biosdata[kBdaVideoMode] = 3;
    SetBdaWord(kBdaColumns, kCols);
    SetBdaWord(kBdaPageSize, 0x1000);
    SetBdaWord(kBdaPageStart, 0);
    for (int page = 0; page < 8; ++page)
        SetBdaWord(static_cast<uint16_t>(kBdaCursorPos + 2 * page), 0);
    biosdata[kBdaActivePage] = 0;
    SetBdaWord(kBdaCrtcPort, VGA_CRTC_INDEX);
    biosdata[kBdaModeSelect] = 0x29;
    biosdata[kBdaPaletteSelect] = 0x30;
    biosdata[kBdaRows] = kRows - 1;
    SetBdaWord(kBdaCharHeight, 16);
    biosdata[kBdaVideoControl] = 0x60;
    biosdata[kBdaVideoSwitches] = 0xF9;
    biosdata[kBdaVgaFlags] = 0x51;
    // The cursor comes last: its shape keeps bits of the freshly reset CRTC registers, and its
    // address is computed from the columns and page start stored above.
    WriteCursorShape(6, 7);
    WriteCursorPos(0, 0);
    BumpVgaVersion();
}

}  // namespace pc

void BiosSetVideoMode(uint8_t mode) {
    pc::ProgramStep();
    // Bit 7 asks to keep the picture: 0x03 clears video memory, 0x83 does not. Any other mode is
    // ignored and leaves the state as it was.
    if ((mode & 0x7F) != 3) return;
    pc::SetTextMode3((mode & 0x80) == 0);
}

void BiosSetCursorPos(uint8_t row, uint8_t col) {
    pc::ProgramStep();
    pc::WriteCursorPos(row, col);
}

void BiosGetCursorPos(uint8_t* row, uint8_t* col) {
    pc::ProgramStep();
    // Either pointer may be null when the caller wants only the other value.
    if (col) *col = pc::biosdata[pc::kBdaCursorPos];
    if (row) *row = pc::biosdata[pc::kBdaCursorPos + 1];
}

uint16_t BiosGetCursorShape() {
    pc::ProgramStep();
    return static_cast<uint16_t>(pc::biosdata[pc::kBdaCursorShape + 1] << 8 |
                                 pc::biosdata[pc::kBdaCursorShape]);
}

void BiosSetCursorShape(uint8_t start, uint8_t end) {
    pc::ProgramStep();
    pc::WriteCursorShape(start, end);
}

void BiosSetBorderColor(uint8_t color) {
    pc::ProgramStep();
    // The colour is a text colour (12 is light red): the overscan register takes the DAC entry
    // that the palette gives that colour.
    uint8_t value = pc::attr.regs[color & 0x0F];
    // Done before the early return, so the next write to 0x3C0 is an index even if the border
    // colour stays the same.
    pc::attr.dataphase = false;
    if (pc::attr.regs[pc::kAttrOverscan] == value) return;
    pc::attr.regs[pc::kAttrOverscan] = value;
    pc::BumpVgaVersion();
}
