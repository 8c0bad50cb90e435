#include "display/beep_flash.h"

#include "pc/pc.h"

void Beep(int withsound) {
    // Silent or not, it lasts the same 100 ms, so callers use Beep(0) as a pause.
    for (int round = 0; round < 20; ++round) {
        if (withsound) sound(650);
        delay(5);
        nosound();
    }
}

void Flash(int withsound) {
    BiosSetBorderColor(12);
    Beep(withsound);
    BiosSetBorderColor(0);
}
