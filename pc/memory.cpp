/*
 * Backs the two mapped regions of real-mode memory with plain byte arrays and turns segment:offset
 * pairs into host pointers into them, ending the program for any other address.
 */
#include "pc/memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/pc.h"

namespace pc {

uint8_t video[kVideoBytes];
uint8_t biosdata[256];

void ResetMemory() {
    std::memset(video, 0, sizeof video);
    std::memset(biosdata, 0, sizeof biosdata);
}

}  // namespace pc

uint8_t* MK_FP(uint16_t seg, uint16_t off) {
    // Different pairs can name the same byte: B800:0010 and B801:0000 both give linear 0xB8010,
    // which is video + 0x10.
    uint32_t linear = (uint32_t{seg} << 4) + off;
    constexpr uint32_t kVideoStart = uint32_t{pc::kVideoSegment} << 4;
    constexpr uint32_t kBdaStart = uint32_t{pc::kBiosDataSegment} << 4;
    if (linear >= kVideoStart && linear < kVideoStart + pc::kVideoBytes)
        return pc::video + (linear - kVideoStart);
    if (linear >= kBdaStart && linear < kBdaStart + sizeof pc::biosdata)
        return pc::biosdata + (linear - kBdaStart);
    std::fprintf(stderr, "vexo: machine fault: no memory at %04X:%04X\n", seg, off);
    std::abort();
}

namespace pc {

uint8_t* VideoMemory() {
    return video;
}

}  // namespace pc
