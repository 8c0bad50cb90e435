// The BIOS keyboard: the type-ahead buffer of the BIOS data area and the shift flags.
#pragma once

namespace pc {

void ResetKeyboard();

}  // namespace pc
