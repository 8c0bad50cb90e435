/*
 * Moves the viewer between the files of the command line. A switch stores the place of the file
 * being left, closes it, tries the files onwards until one opens, and restores that file's stored
 * place if it was shown before. The old view and file memory are gone once the closing is done, so
 * whatever is needed from them is taken first.
 */
#include "driver/file_switch.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/fatal.h"
#include "base/program_state.h"
#include "cmdline/shown_text.h"
#include "display/beep_flash.h"
#include "display/console.h"
#include "display/status_line.h"
#include "display/timer_tick.h"
#include "display/vga.h"
#include "driver/input_feed.h"
#include "driver/viewed_file.h"
#include "view/view.h"
#include "view/view_moves.h"

namespace {

void Show(const char* notice) {
    WaitRetraceStart();
    render(state.view);
    statuscol = DrawStatusLine();  // the name's length moves the line number
    if (notice[0] != '\0') ShowStatusNotice(notice);
}

}  // namespace

void FileCommand() {
    const int key = getch();
    if (key == 0) getch();  // an extended key's scan code
    DropWaitingKeys();
    if (key == 'n') SwitchFile(+1);
    if (key == 'p') SwitchFile(-1);
}

void SwitchFile(int step) {
    const int from = state.fileindex;
    int to = from + step;
    // Checked before anything is closed, so a refused switch leaves the view as it was.
    if (state.filecount < 2 || to < 0 || to >= state.filecount) {
        Beep(1);
        return;
    }
    TView* v = state.view;
    ResolvedFile& left = state.files[from];
    left.left = true;
    left.lefttop = v->top;
    left.lefthoff = v->hoff;
    SetInputComing(false);
    CloseViewedFile();
    char notice[160] = "";
    // From file 0 with step +1, a failing file 1 leads on to file 2; if that fails too, file 0 is
    // opened again and the notice names file 2, the last one tried.
    for (;; to += step) {
        if (to < 0 || to >= state.filecount) {
            // None further can be opened: back to the file that was shown.
            to = from;
            state.file = state.files[from];
            if (!OpenViewedFile(false))
                FatalOnScreen("%s: %s\n", ShownText(state.file.path).c_str(), std::strerror(errno));
            break;
        }
        state.file = state.files[to];
        state.file.handle = -1;
        if (OpenViewedFile(false)) break;
        std::snprintf(notice, sizeof notice, "%s: %s, passed over", state.files[to].name,
                      std::strerror(errno));
    }
    state.fileindex = to;
    v = state.view;
    PlaceFirstPage(v);
    const ResolvedFile& shown = state.files[to];
    // gotoLine takes the current line, which lies margin rows below the top: with a margin of 3, a
    // stored top of 40 is asked for as 43.
    if (shown.left) gotoLine(v, shown.lefthoff, shown.lefttop + v->margin);
    StartInputFeed();
    Show(notice);
}
