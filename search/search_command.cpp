// Search and Search Again: the prompt, the walk from where the strategy says, and the signal
// when nothing is found. Either way the command ends with no key waiting and no Print Screen
// request pending.
#include "search/search_command.h"

#include <cstring>

#include "base/program_state.h"
#include "display/beep_flash.h"
#include "display/console.h"
#include "display/status_line.h"
#include "display/timer_tick.h"
#include "search/search_panel.h"
#include "search/search_state.h"
#include "search/search_walk.h"
#include "view/view.h"
#include "view/view_moves.h"

void SearchCommand(uint16_t again) {
    if (again && LastMatch.line < 1) return;
    if (!again) PromptForSearch();
    DropWaitingKeys();
    if (SearchPattern == nullptr) {
        printreq = 0;
        return;
    }
    SetBusy(true);
    TView* v = state.view;
    const uint8_t strategy = SearchOptions.strategy;
    SearchWalk walk{};
    walk.origcol = v->hoff;
    walk.startline = currentLine(v);
    walk.backward = strategy == STRATEGY_GLOBAL_BACKWARD || strategy == STRATEGY_BACKWARD;
    if (again == SEARCH_AGAIN_REVERSED) walk.backward = !walk.backward;
    walk.afterlast = again || strategy == STRATEGY_FORWARD || strategy == STRATEGY_BACKWARD;
    if (again) {
        gotoLine(v, 0, LastMatch.line);
    } else if (strategy == STRATEGY_GLOBAL_FORWARD) {
        gotoLine(v, 0, 1);
    } else if (strategy == STRATEGY_GLOBAL_BACKWARD) {
        gotoLine(v, 0, END_OF_TEXT);
    }
    if (!WalkToMatch(walk)) {
        // Nothing was drawn during the walk, so the screen still shows the old place.
        gotoLine(v, walk.origcol, walk.startline);
        Flash(1);
    }
    DropWaitingKeys();
    SetBusy(false);
    // The spinner's cell is the status line's again, for the line the search leaves the view on.
    DrawStatusLine();
    printreq = 0;
}

void SetSearchDirection(bool backward) {
    // The strategies come in pairs: bit 0 is the direction, bit 1 whether the search starts
    // from the view rather than from an end of the file.
    const uint8_t keep = SearchOptions.strategy & 2;
    SearchOptions.strategy = static_cast<uint8_t>(keep | (backward ? 1 : 0));
}

bool FindAtStart(const char* pattern) {
    TView* v = state.view;
    const size_t n = std::strlen(pattern);
    farfree(SearchPattern);
    SearchPattern = static_cast<char*>(farmalloc(n + 1));
    if (SearchPattern == nullptr) return false;
    std::memcpy(SearchPattern, pattern, n + 1);
    gotoLine(v, 0, 1);
    SearchWalk walk{};
    walk.startline = currentLine(v);
    walk.quiet = true;
    const bool found = WalkToMatch(walk);
    // Found on the first page, or not at all: the first page, as the file opens.
    if (!found || LastMatch.line <= shownTextRows())
        gotoLine(v, found ? v->hoff : 0, 1 + v->margin);
    return found;
}
