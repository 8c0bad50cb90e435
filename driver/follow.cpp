#include "driver/follow.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/program_state.h"
#include "display/console.h"
#include "display/status_line.h"
#include "display/timer_tick.h"
#include "display/vga.h"
#include "driver/input_feed.h"
#include "driver/pager_commands.h"
#include "driver/viewed_file.h"
#include "filemem/file_growth.h"
#include "view/view.h"
#include "view/view_moves.h"

namespace {

enum class Change { None, Grown, Cut, Replaced, Gone };

// What became of the file since the file memory last took its length. A copy (a pipe, a
// compressed file) is the input feed's to take in.
Change LookAtFile(int64_t* length) {
    if (state.file.streamed) return Change::None;
    struct stat open, named;
    if (fstat(state.file.handle, &open) != 0) return Change::None;
    if (stat(state.file.path, &named) != 0) return Change::Gone;
    if (named.st_ino != open.st_ino || named.st_dev != open.st_dev) return Change::Replaced;
    *length = open.st_size;
    // A file emptied is being written anew: it is read again once there is something in it.
    if (open.st_size == 0) return Change::None;
    const int64_t known = knownLength(state.filemem);
    if (open.st_size < known) return Change::Cut;
    return open.st_size > known ? Change::Grown : Change::None;
}

void ShowEnd(const char* notice) {
    WaitRetraceStart();
    render(state.view);
    statuscol = DrawStatusLine();
    if (notice[0] == '\0') return;
    ShowStatusNotice(notice);
    // The spinner turns in the row's last cell, which the notice leaves blank.
    busycell = MK_FP(state.screen.vseg, static_cast<uint16_t>((state.screen.cols - 1) * 2));
}

// The file as it is now, from its start; false when it cannot be opened any more (the old
// one is kept then).
bool ReadAgain(const char* what, char* notice, size_t size) {
    const ResolvedFile kept = state.file;
    const int handle = dup(state.file.handle);
    CloseViewedFile();
    state.file.handle = -1;
    if (OpenViewedFile(false)) {
        if (handle >= 0) close(handle);
        std::snprintf(notice, size, "%s: read again from its start", what);
        return true;
    }
    std::snprintf(notice, size, "%s, and cannot be read again: %s", what, std::strerror(errno));
    state.file = kept;
    state.file.handle = handle;
    OpenViewedFile(false);
    return false;
}

}  // namespace

void Follow() {
    char notice[160] = "";
    LastScreen();
    SetBusy(true);
    while (!kbhit()) {
        const int64_t fed = knownLength(state.filemem);
        FeedInput();
        int64_t length = 0;
        switch (LookAtFile(&length)) {
            case Change::Grown:
                growFile(state.filemem, length);
                break;
            case Change::Cut:
                ReadAgain("the file was cut short", notice, sizeof notice);
                break;
            case Change::Replaced:
                ReadAgain("the file was replaced", notice, sizeof notice);
                break;
            case Change::None:
            case Change::Gone:
                if (knownLength(state.filemem) > fed) break;  // the copy has grown
                ReleaseTimeSlice();
                continue;
        }
        // The last screenful of what the file holds now.
        gotoLine(state.view, state.view->hoff, END_OF_TEXT);
        const int32_t top = lastline(state.filemem) - BottomTextRow();
        gotoLine(state.view, state.view->hoff, (top < 1 ? 1 : top) + state.view->margin);
        ShowEnd(notice);
    }
    SetBusy(false);
    if (notice[0] != '\0') ShowStatusNotice(notice);
}
