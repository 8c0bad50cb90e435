// The walk moves the view one row at a time and never draws; only the final place, or each
// step of the animated approach, is drawn after a vertical retrace.
#include "search/search_walk.h"

#include "display/console.h"
#include "display/vga.h"
#include "driver/program_state.h"
#include "driver/status_line.h"
#include "filemem/file_memory.h"
#include "search/match_plan.h"
#include "search/matcher.h"
#include "search/search_state.h"
#include "view/view.h"

namespace {

// After the view's move the current line is normally in memory already, so it is looked up
// there first; only a line that is not (an empty reference that is not an empty line) makes
// the file memory load.
LineRef LineOf(TFileMem* fm, int32_t line) {
    const LineRef ref = getLine(fm, line);
    if (ref.text != nullptr || isLoaded(fm, line, 0)) return ref;
    return fetchLine(fm, line);
}

void Colour(uint8_t* cell, int32_t cells, uint8_t attr) {
    for (int32_t i = 0; i < cells; ++i) cell[2 * i + 1] = attr;
}

// The cells of the previous match turn to VisitedAttr, if its line is still in memory (a block
// read again has its ordinary colours back anyway).
void UnmarkPrevious(TView* v, int32_t line, uint16_t column) {
    if (LastMatch.line < 1 || (LastMatch.line == line && LastMatch.column == column)) return;
    if (!isLoaded(v->fm, LastMatch.line, 0)) return;
    const LineRef ref = getLine(v->fm, LastMatch.line);
    if (!isTextRow(v, ref)) return;
    const int32_t cells = ref.len / 2 - LastMatch.column;
    if (cells <= 0) return;
    Colour(ref.text + 2 * LastMatch.column, LastMatch.length < cells ? LastMatch.length : cells,
           VisitedAttr);
}

void Show(TView* v) {
    WaitRetraceStart();
    render(v);
    DrawStatusLine();
}

void Approach(TView* v, const SearchWalk& walk, int newcol, int32_t targetline) {
    gotoLine(v, walk.origcol, walk.startline);
    const int32_t rowstep = targetline > walk.startline ? 1 : -1;
    while (currentLine(v) != targetline) {
        moveRows(v, rowstep);
        WaitRetraceStart();
        render(v);
        UpdateLinePos(statuscol);
        if (kbhit()) break;
    }
    const int colstep = newcol > walk.origcol ? 1 : -1;
    while (v->hoff != newcol) {
        const int moved = moveCols(v, colstep);
        Show(v);
        if (kbhit() || moved == 0) break;
    }
    gotoLine(v, newcol, targetline);
    Show(v);
}

void BringIntoView(TView* v, const SearchWalk& walk, int32_t line, int col, int n) {
    const int W = state.screen.cols;
    int newcol;
    if (col + n <= walk.origcol + W && col >= walk.origcol) {
        newcol = walk.origcol;
    } else if (col >= walk.origcol) {
        newcol = col + n + 1 - W;  // the match's last cell in the next-to-last column
    } else {
        newcol = col == 0 ? 0 : col - 1;
    }
    // The view cannot show past its virtual width.
    if (newcol > state.screen.vcols - W) newcol = state.screen.vcols - W;
    const int32_t targetline = isLineShown(v, walk.startline, line) ? walk.startline : line;
    if (SearchOptions.animate) {
        Approach(v, walk, newcol, targetline);
    } else {
        gotoLine(v, newcol, targetline);
        Show(v);
    }
}

}  // namespace

bool WalkToMatch(const SearchWalk& walk) {
    TView* v = state.view;
    const MatchPlan plan = PlanMatch(SearchPattern, SearchMode());
    const int32_t rowstep = walk.backward ? -1 : 1;
    // The walk goes through the file memory line by line and leaves the view alone: nothing is
    // drawn on the way, and both ends of the walk put the view in place with gotoLine, so
    // moving its rows along would only cost time on every line.
    for (int32_t line = currentLine(v);; line += rowstep) {
        const LineRef ref = LineOf(v->fm, line);
        if (isTextRow(v, ref)) {
            int32_t skip = 0;
            if (walk.afterlast && line == LastMatch.line) skip = 2 * LastMatch.column + 2;
            if (ref.len - skip > 0) {
                uint8_t* hit =
                    FindPlanned(plan, ref.text + skip, static_cast<uint32_t>(ref.len - skip));
                if (hit != nullptr) {
                    const int col = static_cast<int>(hit - ref.text) / 2;
                    const int32_t cellsleft = ref.len / 2 - col;
                    const uint16_t n = MatchLength(SearchPattern, SearchOptions.regular != 0);
                    // The previous match first, so that where the two overlap the new one
                    // shows whole.
                    UnmarkPrevious(v, line, static_cast<uint16_t>(col));
                    Colour(hit, n < cellsleft ? n : cellsleft, FoundAttr);
                    LastMatch = MatchPlace{line, static_cast<uint16_t>(col), n};
                    BringIntoView(v, walk, line, col, n);
                    return true;
                }
            }
        }
        if (kbhit()) return false;
        // The first line and the last one (once the file memory knows it) end the walk.
        const int32_t last = lastline(v->fm);
        if (line + rowstep < 1 || (last >= 1 && line + rowstep > last)) return false;
    }
}
