#include "driver/input_feed.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/fatal.h"
#include "base/program_name.h"
#include "base/program_state.h"
#include "cmdline/shown_text.h"
#include "display/console.h"
#include "display/frame_update.h"
#include "display/status_line.h"
#include "display/timer_tick.h"
#include "display/vga.h"
#include "filemem/file_growth.h"
#include "filemem/read_on.h"
#include "view/view.h"
#include "view/view_moves.h"

namespace {

constexpr unsigned AWAIT_STEP_MS = 55;  // a timer tick: a key is looked at as often
constexpr uint8_t KEY_ESC = 27;
constexpr int64_t READ_ON_SHOWN = int64_t{16} << 20;  // input between two showings of its end

struct Feed {
    int64_t fed;          // bytes the file memory has been told of
    bool over;            // the copy has stopped and that has been shown
    bool unshown;         // the view has taken in text that is not on the screen yet
    bool moved;           // ... and the first page has been placed anew since it was drawn
    char notice[320];     // why it stopped short; empty when it came to its end
    int32_t placedtop;    // where PlaceFirstPage put the view: while it is there, the user has
    uint16_t placedhoff;  // not moved, and the first page is placed anew as the text grows
};

Feed feed{};

// Bytes as the setting takes them, in k, m or g.
void Amount(int64_t bytes, char* out, size_t size) {
    static constexpr struct {
        int shift;
        char unit;
    } kUnits[] = {{30, 'g'}, {20, 'm'}, {10, 'k'}};
    for (const auto& u : kUnits) {
        const int64_t one = int64_t{1} << u.shift;
        if (bytes < one) continue;
        if (bytes % one == 0)
            std::snprintf(out, size, "%lld%c", static_cast<long long>(bytes / one), u.unit);
        else
            std::snprintf(out, size, "%.1f%c", static_cast<double>(bytes) / one, u.unit);
        return;
    }
    std::snprintf(out, size, "%lld bytes", static_cast<long long>(bytes));
}

// Why the copy stopped short, in the viewer's words; empty for an input that came to its end.
void DescribeStop(const DosCopyStatus& st, char* out, size_t size) {
    switch (st.phase) {
        case COPY_LIMIT: {
            char amount[32];
            Amount(st.limit, amount, sizeof amount);
            std::snprintf(out, size, "input stopped at the copy's limit of %s (VEXO_TEMPLIMIT)",
                          amount);
            break;
        }
        case COPY_NO_ROOM:
            std::snprintf(out, size, "input stopped: %s", st.why);
            break;
        case COPY_FAILED:
            std::snprintf(out, size, "input stopped: %s", st.why);
            break;
        default:
            out[0] = '\0';
    }
}

bool Untouched(const TView* v) {
    return v->top == feed.placedtop && v->hoff == feed.placedhoff;
}

}  // namespace

void AwaitFirstText() {
    feed = Feed{};  // a run that follows another in the same process starts afresh
    if (!state.file.streamed) return;
    DosCopyStatus st{};
    for (;;) {
        DosAwaitCopy(0, AWAIT_STEP_MS);
        DosGetCopyStatus(&st);
        if (st.bytes > 0 || st.phase != COPY_RUNNING) break;
        uint16_t key = 0;
        if (BiosKeyAvailable(&key) && (key & 0xFF) == KEY_ESC) EndProgram(0);
    }
    // A pager with nothing to show has nothing to say: an empty git diff is no error.
    if (st.bytes == 0 && st.phase == COPY_ENDED && state.options.optPipe) EndProgram(0);
    if (st.bytes > 0 || st.phase == COPY_ENDED) return;
    if (state.options.optPipe)
        Fatal(FatalScreen::Leave, 1, ProgramName, "Couldn't initialize and prepare input: %s.\n",
              st.why);
    Fatal(FatalScreen::Leave, 1, ProgramName, "%s: %s\n", ShownText(state.file.path).c_str(),
          st.why);
}

void PlaceFirstPage(TView* v) {
    const int32_t last = lastline(state.filemem);
    if (last > 0 && currentLine(v) > last)
        gotoLine(v, 0, last);
    else
        refill(v);
    feed.placedtop = v->top;
    feed.placedhoff = v->hoff;
}

void StartInputFeed() {
    if (!state.file.streamed) return;
    SetInputComing(true);
}

void FeedInput() {
    if (!state.file.streamed || feed.over) return;
    DosCopyStatus st{};
    DosGetCopyStatus(&st);
    if (st.bytes > feed.fed) {
        feed.fed = st.bytes;
        if (growFile(state.filemem, st.bytes)) {
            TView* v = state.view;
            if (Untouched(v)) {
                // Back to the view's start so that the rule for short files is asked anew.
                const int32_t line = currentLine(v);
                v->top = 1;
                PlaceFirstPage(v);
                feed.moved = feed.moved || currentLine(v) != line;
            } else {
                refill(v);
            }
            feed.unshown = true;
        }
    }
    if (st.phase == COPY_RUNNING) {
        allowReadAhead(state.filemem);
        // The spinner turns while input comes, not while the copy waits for the user to go on.
        SetInputComing(!st.held);
        return;
    }
    feed.over = true;
    SetInputComing(false);
    DescribeStop(st, feed.notice, sizeof feed.notice);
    if (feed.notice[0] == '\0') return;
    ShowStatusNotice(feed.notice);
    feed.moved = false;  // the notice stands in the status line until the next command
}

bool ShowFedInput() {
    if (!feed.unshown) return false;
    render(state.view);
    // The status line only when the line shown has changed: drawing it puts the colon back in
    // the busy cell, which turns for as long as the input comes.
    if (feed.moved) DrawStatusLine();
    feed.unshown = feed.moved = false;
    return true;
}

bool ReadOnToEnd() {
    if (!state.file.streamed || feed.over) return false;
    SetBusy(true);
    TView* v = state.view;
    DosCopyStatus st{};
    int64_t before = -1, shown = -1;
    bool key = false;
    while (!(key = kbhit()) && readOn(state.filemem, true)) {
        // The end read so far is shown when the input pauses, and every few megabytes of a
        // fast one.
        DosGetCopyStatus(&st);
        const bool pause = st.bytes == before;
        before = st.bytes;
        if (st.bytes == shown || (!pause && st.bytes - shown < READ_ON_SHOWN)) continue;
        gotoLine(v, 0, END_OF_TEXT);
        WaitRetraceStart();
        render(v);
        ShowViewLineNumber();
        shown = st.bytes;
    }
    stopReadingOn(state.filemem);
    return key;
}

void ReportInputEnd() {
    if (feed.notice[0] == '\0') return;
    std::fprintf(stderr, "%s: %s: %s\n", ProgramName, state.file.name, feed.notice);
}
