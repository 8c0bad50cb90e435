#include "pc/vga_version.h"

#include "pc/display_link.h"

namespace pc {

uint64_t vgaversion = 0;

void BumpVgaVersion() {
    ++vgaversion;
    NotePictureChange();
}

}  // namespace pc
