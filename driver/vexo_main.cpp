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
#include "driver/input_feed.h"
#include "editor/history.h"
#include "filemem/file_memory.h"
#include "view/view.h"
#include "view/view_moves.h"

namespace {

constexpr int HISTORY_SIZE = 10;
constexpr uint16_t BLOCK_SIZE = 32766;
constexpr uint8_t VIEW_MARGIN = 3;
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

int WrapMode() {
    if (state.options.optColWrap) return 1;
    if (state.options.optWordWrap) return 2;
    return 0;
}

TextEncoding EncodingOfOptions() {
    if (state.options.optCp437) return TextEncoding::Cp437;
    if (state.options.optUtf8) return TextEncoding::Utf8;
    return TextEncoding::Detect;
}

void BuildObjects() {
    state.history = NewTHistory(nullptr, HISTORY_SIZE);
    if (!state.file.streamed) {
        errno = 0;
        state.file.handle = DosOpenReadOnly(state.file.path);
        if (state.file.handle < 0 && errno == EINVAL) {
            // Something other than a file took the file's place after it was looked at.
            std::fflush(nullptr);
            std::fprintf(stderr, "%s: '%s' does not match a regular file.\n", ProgramName,
                         ShownText(state.file.path).c_str());
            std::exit(1);
        }
        if (state.file.handle < 0) StartupFailure(ProgramName);
        // A compressed file, or one that says it is empty, is read through a copy.
        ReadThroughCopy(&state.file);
    }
    AwaitFirstText();
    // Less would do for the file memory, but then some screens would show empty rows.
    const size_t need = farMemoryForAnyScreen(state.screen.rows, BLOCK_SIZE);
    if (farcoreleft() < need)
        FatalBeforeScreen(1, "TFileMem: Out of memory: %zuk of far memory free, %zuk needed.\n",
                          farcoreleft() / 1024, (need + 1023) / 1024);
    errno = 0;
    state.filemem = OpenTFileMem(nullptr, state.file.handle, state.screen.rows, WrapMode(),
                                 BLOCK_SIZE, EncodingOfOptions(), DecodesEscapes(state.options));
    if (state.filemem == nullptr) StartupFailure(ProgramName);
    errno = 0;
    state.view = NewTView(nullptr, static_cast<uint16_t>(VIEW_PAGE * state.screen.pagesize),
                          VIEW_MARGIN, state.filemem);
    if (state.view == nullptr) StartupFailure(ProgramName);
}

void ShowViewer() {
    // The first page goes into its part of video memory, which the DOS screen does not show,
    // before the fade: the user's screen fades out while it is ready.
    PlaceFirstPage(state.view);
    render(state.view);
    FadeOut(FADE_SPEED);
    // The console writes straight into video memory from the program's start; nothing to
    // switch for it.
    EnterViewerLayout();
    statuscol = DrawStatusLine();  // which also places the busy spinner's cell
    defpal[3 * PULSE_ENTRY] = 63;
    defpal[3 * PULSE_ENTRY + 1] = 63;
    defpal[3 * PULSE_ENTRY + 2] = 21;
    FadeIn(defpal, FADE_SPEED);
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

void ShutDown() {
    // A copy of the input has no name that could be left behind: closing it is all.
    EndInputCopy(&state.file);
    close(state.file.handle);
    ReadDac();
    DosSetVect(0x1C, state.oldint1c);
    DosSetVect(0x05, state.oldint05);
    FadeOut(FADE_SPEED);
    LeaveViewerLayout();
    std::memcpy(MK_FP(state.screen.vseg, 0), state.savedscreen, SAVED_SCREEN_BYTES);
    gotoxy(state.savedx, state.savedy);
    farfree(state.savedscreen);
    state.savedscreen = nullptr;
    destroy(state.view, 3);
    state.view = nullptr;
    destroy(state.filemem, 3);
    state.filemem = nullptr;
    destroy(state.history, 3);
    state.history = nullptr;
    FadeIn(state.savedpal, FADE_SPEED);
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
    CommandLoop();
    ShutDown();
    return 0;
}
