// The machine's memory: text video memory and the BIOS data area.
#pragma once

#include <cstdint>

namespace pc {

constexpr uint32_t kVideoBytes = 0x8000;
constexpr uint16_t kVideoSegment = 0xB800;
constexpr uint16_t kBiosDataSegment = 0x0040;

extern uint8_t video[kVideoBytes];
extern uint8_t biosdata[256];

// The BIOS data area fields the machine keeps.
constexpr uint16_t kBdaShiftFlags = 0x17;
constexpr uint16_t kBdaCursorPos = 0x50;    // page 0: column, row
constexpr uint16_t kBdaCursorShape = 0x60;  // end, start
constexpr uint16_t kBdaVideoMode = 0x49;
constexpr uint16_t kBdaColumns = 0x4A;    // word
constexpr uint16_t kBdaPageSize = 0x4C;   // word, bytes
constexpr uint16_t kBdaPageStart = 0x4E;  // word, bytes
constexpr uint16_t kBdaActivePage = 0x62;
constexpr uint16_t kBdaCrtcPort = 0x63;  // word
constexpr uint16_t kBdaModeSelect = 0x65;
constexpr uint16_t kBdaPaletteSelect = 0x66;
constexpr uint16_t kBdaTickCount = 0x6C;   // dword
constexpr uint16_t kBdaRows = 0x84;        // rows - 1
constexpr uint16_t kBdaCharHeight = 0x85;  // word
constexpr uint16_t kBdaVideoControl = 0x87;
constexpr uint16_t kBdaVideoSwitches = 0x88;
constexpr uint16_t kBdaVgaFlags = 0x89;

inline uint16_t BdaWord(uint16_t off) {
    return static_cast<uint16_t>(biosdata[off] | biosdata[off + 1] << 8);
}
inline void SetBdaWord(uint16_t off, uint16_t v) {
    biosdata[off] = static_cast<uint8_t>(v & 0xFF);
    biosdata[off + 1] = static_cast<uint8_t>(v >> 8);
}

void ResetMemory();

}  // namespace pc
