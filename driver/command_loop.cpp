#include "driver/command_loop.h"

#include "base/program_state.h"
#include "display/console.h"
#include "display/frame_update.h"
#include "display/status_line.h"
#include "display/timer_tick.h"
#include "display/vga.h"
#include "driver/auto_scroll.h"
#include "driver/file_switch.h"
#include "driver/follow.h"
#include "driver/input_feed.h"
#include "driver/pager_commands.h"
#include "filemem/file_memory.h"
#include "help/help_screen.h"
#include "help/print_screen.h"
#include "keymap/key_read.h"
#include "search/search_command.h"
#include "view/view.h"
#include "view/view_moves.h"

namespace {

// One row less than the 24 visible rows, so one row of the old page stays in view.
constexpr int32_t PAGE_ROWS = 23;
constexpr int FAST_COLUMNS = 4;
// In 9-dot text mode this panning value shows the picture unshifted.
constexpr uint8_t NO_PANNING = 8;

void TextBegin(bool smooth) {
    TView* v = state.view;
    if (smooth) {
        // One row per frame without pixel steps: a long way, so only the line number follows.
        while (moveRows(v, -1) < 0) {
            ShowViewLineNumber();
            if (kbhit()) break;
        }
        DrawStatusLine();
    } else {
        DropWaitingKeys();
        gotoLine(v, 0, 1);
        ShowView();
    }
}

void TextEnd(bool smooth) {
    TView* v = state.view;
    TFileMem* fm = state.filemem;
    if (smooth) {
        // Moves past the known end load the file as they go.
        while (moveRows(v, +1) > 0) {
            ShowViewLineNumber();
            if (kbhit()) break;
        }
    } else {
        DropWaitingKeys();
        const int32_t last = lastline(fm);
        if (last <= 0 || !isLoaded(fm, last, 0)) SetBusy(true);
        // Input still coming is read on to its end; a key stops that, and the loop serves it.
        ReadOnToEnd();
        // A key pressed while this loads stops the loading; the loop serves it next.
        gotoLine(v, 0, END_OF_TEXT);
        WaitRetraceStart();
        render(v);
        SetBusy(false);
    }
    DrawStatusLine();
}

void LinesBegin(bool smooth) {
    TView* v = state.view;
    if (!smooth) {
        ScrollCols(-state.screen.vcols, false);
        return;
    }
    while (moveCols(v, -1) < 0) {
        ShowView();
        if (kbhit()) break;
    }
}

void FastColumns(int direction, bool smooth) {
    TView* v = state.view;
    if (!smooth) {
        ScrollCols(direction * FAST_COLUMNS, false);
        return;
    }
    for (int i = 0; i < FAST_COLUMNS; ++i) {
        if (moveCols(v, direction) == 0) break;
        ShowView();
    }
}

// Brings the end of the longest line the display shows to the screen's right edge.
void LinesEnd(bool smooth) {
    TView* v = state.view;
    const int cols = state.screen.cols;
    const LineRef* rowtab = rowTable(v);
    int32_t longest = 0;
    for (int row = 0; row < shownTextRows(); ++row)
        if (!isMarkerRow(v, row) && rowtab[row].len > longest) longest = rowtab[row].len;
    int d = static_cast<int>(longest / 2) - cols;
    if (d == 0) return;
    if (!smooth) {
        ScrollCols(d, false);
        return;
    }
    const int direction = d > 0 ? 1 : -1;
    // A line far longer than the screen is a long way at a column a frame: a key stops it.
    while (d != 0) {
        if (moveCols(v, direction) == 0) break;
        ShowView();
        d -= direction;
        if (kbhit()) break;
    }
}

// The keys that only close the help screen; any other is carried out next.
bool ClosesHelpOnly(uint16_t cmd) {
    switch (cmd) {
        case CMD_HELP:
        case CMD_LINE_UP:
        case CMD_LINE_DOWN:
        case CMD_COL_LEFT:
        case CMD_COL_RIGHT:
        case CMD_PAGE_UP:
        case CMD_PAGE_DOWN:
        case CMD_QUIT:
        case CMD_QUIT_NOW:
            return true;
        default:
            return false;
    }
}

bool StartsAutoScroll(uint16_t cmd) {
    return cmd == CMD_ANIM_FASTER || cmd == CMD_ANIM_SLOWER || cmd == CMD_ANIM_TOGGLE;
}

// Carries out one command; true when it was one of the quit commands.
bool CarryOut(const KeyEntry& current, KeyEntry* pending) {
    const bool smooth = current.animated != 0 || ScrollLockOn();
    switch (current.cmd) {
        case CMD_LINE_UP:
            ScrollRows(-1, smooth);
            break;
        case CMD_LINE_DOWN:
            ScrollRows(+1, smooth);
            break;
        case CMD_PAGE_UP:
            ScrollRows(-PAGE_ROWS, smooth);
            break;
        case CMD_PAGE_DOWN:
            ScrollRows(+PAGE_ROWS, smooth);
            break;
        case CMD_TEXT_BEGIN:
            TextBegin(smooth);
            break;
        case CMD_TEXT_END:
            TextEnd(smooth);
            break;
        case CMD_QUIT:
            return true;
        case CMD_HELP:
            HelpScreen(pending);
            if (ClosesHelpOnly(pending->cmd)) *pending = KeyEntry{};
            break;
        case CMD_SEARCH:
            SearchCommand(0);
            break;
        case CMD_SEARCH_AGAIN:
            SearchCommand(1);
            break;
        case CMD_COL_RIGHT:
            ScrollCols(+1, smooth);
            break;
        case CMD_COL_LEFT:
            ScrollCols(-1, smooth);
            break;
        case CMD_LINES_BEGIN:
            LinesBegin(smooth);
            break;
        case CMD_ANIM_FASTER:
        case CMD_ANIM_SLOWER:
        case CMD_ANIM_TOGGLE:
            AutoScroll(pending, current.cmd);
            // The toggle key pressed during the auto-scroll only stops it.
            if (pending->cmd == CMD_ANIM_TOGGLE) *pending = KeyEntry{};
            break;
        case CMD_RIGHT_FAST:
            FastColumns(+1, smooth);
            break;
        case CMD_LEFT_FAST:
            FastColumns(-1, smooth);
            break;
        case CMD_LINES_END:
            LinesEnd(smooth);
            break;
        case CMD_ANIM_REVERSE:
            // The main keys' slash does nothing outside the auto-scroll but open the search
            // forward; the keypad's is Gray / alone.
            if (!KeypadSlashRead()) SearchInDirection(false);
            break;
        case CMD_SEARCH_BACKWARD:
            SearchInDirection(true);
            break;
        case CMD_SEARCH_REVERSE:
            SearchCommand(SEARCH_AGAIN_REVERSED);
            break;
        case CMD_QUIT_NOW:
            return true;
        case CMD_LAST_SCREEN:
            LastScreen();
            break;
        case CMD_HALF_DOWN:
            HalfPage(+1, smooth);
            break;
        case CMD_HALF_UP:
            HalfPage(-1, smooth);
            break;
        case CMD_FILE_SWITCH:
            FileCommand();
            break;
        case CMD_FOLLOW:
            Follow();
            break;
        default:  // CMD_NONE, unknown codes
            break;
    }
    return false;
}

}  // namespace

LoopEnd CommandLoop() {
    KeyEntry pending{};
    for (;;) {
        FeedInput();
        if (printreq) PrintScreen(1);
        // The loop polls instead of blocking, so that a Print Screen request is served at once;
        // with nothing to do it gives its time slice back rather than spin. Meanwhile the rest
        // of the file memory's first blocks load, a few at a time, and input that is still
        // coming is drawn; the time slice given back after a drawing lasts until the frame
        // that shows it, or a key, so that a fast input is drawn once a frame.
        if (pending.cmd == CMD_NONE && !kbhit()) {
            const bool drawn = ShowFedInput();
            if (!preloadSome(state.filemem) || drawn) ReleaseTimeSlice();
            continue;
        }
        KeyEntry current;
        if (pending.cmd != CMD_NONE) {
            current = pending;
            pending.cmd = CMD_NONE;
        } else {
            ReadKey(&current);
        }
        // The auto-scroll throws waiting keys away itself once it has chosen its direction;
        // looking at the keyboard twice in a row would only make the machine idle a moment.
        // The colon's command takes the key after it.
        if (!StartsAutoScroll(current.cmd) && current.cmd != CMD_FILE_SWITCH) DropWaitingKeys();
        if (CarryOut(current, &pending))
            return current.cmd == CMD_QUIT_NOW ? LoopEnd::AtOnce : LoopEnd::Fade;
    }
}

void ScrollRows(int32_t n, bool smooth) {
    if (n == 0) return;
    TView* v = state.view;
    const int32_t last = lastline(state.filemem);
    // A file that fits on one screen does not scroll by rows or pages.
    if (last > 0 && last < state.screen.rows) return;
    if (!smooth) {
        moveRows(v, n);
        ShowView();
        return;
    }
    const int cellh = state.screen.cellh;
    const int vs = vstep;
    if (n < 0) {
        // The view moves first and is shown shifted down by all but one step, then glides.
        for (int32_t i = 0; i < -n; ++i) {
            if (moveRows(v, -1) == 0) return;
            WaitRetraceStart();
            SetPresetRowScan(static_cast<uint8_t>(cellh - vs));
            render(v);
            for (int k = cellh - 2 * vs; k >= 0; k -= vs) {
                WaitRetraceStart();
                SetPresetRowScan(static_cast<uint8_t>(k));
            }
            DrawStatusLine();
            if (kbhit()) return;
        }
        return;
    }
    // The old drawing glides up, then the moved view is drawn as the preset returns to 0.
    for (int32_t i = 0; i < n; ++i) {
        if (moveRows(v, +1) == 0) return;
        WaitRetraceStart();
        for (int k = vs; k < cellh; k += vs) {
            SetPresetRowScan(static_cast<uint8_t>(k));
            WaitRetraceStart();
        }
        SetPresetRowScan(0);
        render(v);
        DrawStatusLine();
        if (kbhit()) return;
    }
}

void ScrollCols(int n, bool smooth) {
    if (n == 0) return;
    TView* v = state.view;
    if (!smooth) {
        moveCols(v, n);
        ShowView();
        return;
    }
    const int cellw = state.screen.cellw;
    const int hs = hstep;
    if (n < 0) {
        for (int i = 0; i < -n; ++i) {
            if (moveCols(v, -1) == 0) return;
            int k = cellw - hs - 1;
            WaitRetraceStart();
            SetPixelPanning(static_cast<uint8_t>(k));
            render(v);
            while (k - hs >= 0) {
                k -= hs;
                WaitRetraceStart();
                SetPixelPanning(static_cast<uint8_t>(k));
            }
            WaitRetraceStart();
            SetPixelPanning(NO_PANNING);
            DrawStatusLine();
            if (kbhit()) return;
        }
        return;
    }
    for (int i = 0; i < n; ++i) {
        if (moveCols(v, +1) == 0) return;
        // Rows are drawn one cell wider than the screen, so the column sliding in is there.
        for (int k = hs - 1; k < NO_PANNING; k += hs) {
            WaitRetraceStart();
            SetPixelPanning(static_cast<uint8_t>(k));
        }
        WaitRetraceStart();
        SetPixelPanning(NO_PANNING);
        render(v);
        DrawStatusLine();
        if (kbhit()) return;
    }
}

bool ScrollLockOn() {
    return (BiosShiftFlags() & KF_SCROLL) != 0;
}
