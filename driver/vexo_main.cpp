// The program's run: save what the viewer changes, build the file memory and the view, put
// the viewer on the screen, run the command loop, and undo everything in reverse.
#include "driver/vexo_main.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/fatal.h"
#include "base/program_state.h"
#include "cmdline/file_spec.h"
#include "cmdline/input_copy.h"
#include "cmdline/program_options.h"
#include "cmdline/shown_text.h"
#include "display/console.h"
#include "display/palette.h"
#include "display/status_line.h"
#include "display/timer_tick.h"
#include "display/vga.h"
#include "driver/command_loop.h"
#include "driver/fade_read_ahead.h"
#include "driver/input_feed.h"
#include "driver/pager_commands.h"
#include "driver/viewed_file.h"
#include "editor/history.h"
#include "filemem/file_memory.h"
#include "view/view.h"
#include "view/view_moves.h"

namespace {

constexpr int HISTORY_SIZE = 10;
constexpr int8_t FADE_SPEED = 3;
constexpr uint8_t LOCK_FLAGS = KF_SCROLL | KF_NUM | KF_CAPS;
constexpr uint8_t STATUS_BLUE_ENTRY = 5;
constexpr uint8_t NORMAL_ATTR = 0x07;

// Failures before the screen has changed: the prefix and the system's text for errno. An
// allocation that yields nothing without saying why ran out of memory.
[[noreturn]] void StartupFailure(const char* prefix) {
    FatalErrno(FatalScreen::Leave, prefix, errno != 0 ? errno : ENOMEM);
}

void SaveMachineState() {
    errno = 0;
    state.savedscreen = static_cast<uint8_t*>(farmalloc(SAVED_SCREEN_BYTES));
    if (state.savedscreen == nullptr) StartupFailure("Out of memory (savedscreen)");
    std::memcpy(state.savedscreen, MK_FP(state.screen.vseg, 0), SAVED_SCREEN_BYTES);
    ReadDac();
    std::memcpy(state.savedpal, state.pal, sizeof state.savedpal);
    state.savedx = static_cast<uint16_t>(wherex());
    state.savedy = static_cast<uint16_t>(wherey());
    state.savedlocks = BiosShiftFlags() & LOCK_FLAGS;
}

void BuildObjects() {
    state.history = NewTHistory(nullptr, HISTORY_SIZE);
    OpenViewedFile(true);
}

// q or Q pressed while the screens fade: the quit that needs no fade is served at once.
bool QuitKeyWaiting() {
    uint16_t key = 0;
    if (!BiosKeyAvailable(&key)) return false;
    const uint8_t ascii = key & 0xFF;
    return ascii == 'q' || ascii == 'Q';
}

void ShowViewer() {
    // The first page goes into its part of video memory, which the DOS screen does not show,
    // before the fade: the user's screen fades out while it is ready.
    PlaceFirstPage(state.view);
    PlaceStart();
    render(state.view);
    bool quitting = FadeOutUnless(FADE_SPEED, QuitKeyWaiting);
    // The console writes straight into video memory from the program's start; nothing to
    // switch for it.
    EnterViewerLayout();
    statuscol = DrawStatusLine();  // which also places the busy spinner's cell
    defpal[3 * PULSE_ENTRY] = 63;
    defpal[3 * PULSE_ENTRY + 1] = 63;
    defpal[3 * PULSE_ENTRY + 2] = 21;
    // An End of Text or Last Screenful pressed while the viewer comes up has the file read for
    // it meanwhile.
    if (!quitting)
        quitting = FadeInUnless(defpal, FADE_SPEED, QuitKeyWaiting, ReadAheadForWaitingKey);
    if (quitting) {
        // The viewer is shown as it is for the moment until the loop has taken the key.
        std::memcpy(state.pal, defpal, sizeof state.pal);
        WriteDac();
    }
    state.oldint05 = DosGetVect(0x05);
    state.oldint1c = DosGetVect(0x1C);
    DosSetVect(0x1C, TimerTick);
    DosSetVect(0x05, PrintScreenHook);
    // The timer handler writes the DAC too; it must not come between index and colour.
    disable();
    SetDacEntry(STATUS_BLUE_ENTRY, 0, 0, 15);
    enable();
    StartInputFeed();
}

// fade: the viewer's screen fades out and the user's fades in; otherwise both change at once.
void ShutDown(bool fade) {
    ReadDac();
    DosSetVect(0x1C, state.oldint1c);
    DosSetVect(0x05, state.oldint05);
    if (fade) FadeOut(FADE_SPEED);
    LeaveViewerLayout();
    std::memcpy(MK_FP(state.screen.vseg, 0), state.savedscreen, SAVED_SCREEN_BYTES);
    gotoxy(state.savedx, state.savedy);
    farfree(state.savedscreen);
    state.savedscreen = nullptr;
    CloseViewedFile();
    std::free(state.files);
    state.files = nullptr;
    destroy(state.history, 3);
    state.history = nullptr;
    if (fade) {
        FadeIn(state.savedpal, FADE_SPEED);
    } else {
        std::memcpy(state.pal, state.savedpal, sizeof state.pal);
        WriteDac();
    }
    RestoreLocks(state.savedlocks);
    textattr(NORMAL_ATTR);
    ReportInputEnd();
}

}  // namespace

int VexoMain(int argc, char** argv) {
    state.screen = SCREEN_GEOMETRY;
    InitScrollSteps();
    SaveMachineState();
    // May end the program: title screen, listings, a typed name that matches no file.
    ProcessArguments(argc, argv);
    BuildObjects();
    ShowViewer();
    ShutDown(CommandLoop() == LoopEnd::Fade);
    return 0;
}
