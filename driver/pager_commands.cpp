#include "driver/pager_commands.h"

#include "base/program_state.h"
#include "display/console.h"
#include "display/status_line.h"
#include "display/timer_tick.h"
#include "display/vga.h"
#include "driver/command_loop.h"
#include "filemem/file_memory.h"
#include "search/search_command.h"
#include "view/view.h"
#include "view/view_moves.h"

int BottomTextRow() {
    return shownTextRows() - 1;
}

namespace {

// Once the end is known, the view's current line stands so far above the last line that the
// last line lands on the bottom text row; a text shorter than the screen shows from line 1 on
// the top row. A key that stops the load leaves the view where gotoLine put it.
void PlaceLastScreen(TView* v) {
    const int hoff = v->hoff;
    if (gotoLine(v, hoff, END_OF_TEXT) != 0) return;
    int32_t top = lastline(v->fm) - BottomTextRow();
    if (top < 1) top = 1;
    gotoLine(v, hoff, top + v->margin);
}

}  // namespace

void PlaceStart() {
    TView* v = state.view;
    const StartPlace& start = state.options.start;
    switch (start.kind) {
        case START_LINE:
            gotoLine(v, 0, start.line + v->margin);
            break;
        case START_END:
            PlaceLastScreen(v);
            break;
        case START_MATCH:
            FindAtStart(start.pattern);
            break;
        default:
            break;
    }
}

void LastScreen() {
    TView* v = state.view;
    TFileMem* fm = state.filemem;
    DropWaitingKeys();
    const int32_t known = lastline(fm);
    if (known <= 0 || !isLoaded(fm, known, 0)) SetBusy(true);
    PlaceLastScreen(v);
    WaitRetraceStart();
    render(v);
    SetBusy(false);
    DrawStatusLine();
}

void HalfPage(int direction, bool smooth) {
    const int32_t half = (state.screen.rows - 1) / 2;
    ScrollRows(direction * half, smooth);
}

void SearchInDirection(bool backward) {
    SetSearchDirection(backward);
    SearchCommand(0);
}
