#include "help/help_screen.h"

#include "base/program_state.h"
#include "display/console.h"
#include "display/vga.h"
#include "help/help_panel.h"
#include "help/print_screen.h"
#include "keymap/key_read.h"

namespace {

constexpr int SLIDE_STEP = 4;  // scan lines per frame

}  // namespace

KeyEntry* HelpScreen(KeyEntry* entry) {
    const int r = DrawHelpPanel(KeyTable);
    const int H = state.screen.scanlines;
    const int h = state.screen.cellh;
    const int s = state.statusheight;
    const int shown = H - h * r - 1;  // split line with the whole panel up
    const int normal = H - s - 1;     // split line with only the status line

    SlideSplit(normal, shown, SLIDE_STEP);

    while (!kbhit()) {
        if (printreq)
            PrintScreen(static_cast<uint8_t>(r));
        else
            ReleaseTimeSlice();
    }
    KeyEntry key;
    ReadKey(&key);

    SlideSplit(shown, normal, SLIDE_STEP);

    // Keys typed while the panel went down were meant for it, not for the text.
    DropWaitingKeys();

    *entry = key;
    return entry;
}
