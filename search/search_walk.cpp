// The walk moves the view one row at a time and never draws; only the final place, or each
// step of the animated approach, is drawn after a vertical retrace.
#include "search/search_walk.h"

#include "base/program_state.h"
#include "display/console.h"
#include "display/frame_update.h"
#include "display/vga.h"
#include "filemem/file_memory.h"
#include "filemem/file_memory_reload.h"
#include "filemem/read_on.h"
#include "search/matcher.h"
#include "search/run_scan.h"
#include "search/search_state.h"
#include "view/view.h"
#include "view/view_moves.h"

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

void Approach(TView* v, const SearchWalk& walk, int newcol, int32_t targetline) {
    gotoLine(v, walk.origcol, walk.startline);
    const int32_t rowstep = targetline > walk.startline ? 1 : -1;
    while (currentLine(v) != targetline) {
        moveRows(v, rowstep);
        ShowViewLineNumber();
        if (kbhit()) break;
    }
    const int colstep = newcol > walk.origcol ? 1 : -1;
    while (v->hoff != newcol) {
        const int moved = moveCols(v, colstep);
        ShowView();
        if (kbhit() || moved == 0) break;
    }
    gotoLine(v, newcol, targetline);
    ShowView();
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
    const int32_t targetline = isLineShown(v, walk.startline, line) ? walk.startline : line;
    if (walk.quiet) {
        gotoLine(v, newcol, targetline);
    } else if (SearchOptions.animate) {
        Approach(v, walk, newcol, targetline);
    } else {
        gotoLine(v, newcol, targetline);
        ShowView();
    }
}

// What a step of the walk found: the last line it looked at, and the match on it, if any.
struct Found {
    int32_t line;
    LineRef ref;
    uint8_t* cell;  // the match, or null
};

// The line of the last match: only the cells after that match's first cell are looked at, and
// the rest of the line counts as a line of its own for the start anchor and the word rule.
Found AfterLastMatch(TView* v, const RunPlan& plan, int32_t line) {
    const LineRef ref = LineOf(v->fm, line);
    Found found{line, ref, nullptr};
    if (!isTextRow(v, ref)) return found;
    const int32_t skip = 2 * LastMatch.column + 2;
    if (ref.len - skip <= 0) return found;
    found.cell = FindPlanned(plan.match, ref.text + skip, static_cast<uint32_t>(ref.len - skip));
    return found;
}

bool passover = true;

// From line on, forwards or backwards, through the lines of the block that holds it, up to the
// last match's line, which is AfterLastMatch's. A block whose piece of the file cannot hold the
// pattern is passed over without its cells.
Found ThroughBlock(TFileMem* fm, const RunPlan& plan, const SearchWalk& walk, int32_t line) {
    Found found{line, NO_LINE, nullptr};
    const WalkBlock block = walkBlockOf(fm, line, passover && plan.sieving ? &plan.sieve : nullptr);
    if (block.count == 0 || static_cast<uint32_t>(line - block.first) >= block.count) {
        return found;  // not in the file, or an empty line the block no longer has
    }
    const uint32_t k = static_cast<uint32_t>(line - block.first);
    uint32_t from = k, to = k + 1;
    const int32_t stop = walk.afterlast ? LastMatch.line : -1;
    if (walk.backward) {
        from =
            stop >= block.first && stop < line ? static_cast<uint32_t>(stop - block.first) + 1 : 0;
    } else {
        to = block.count;
        if (stop > line && stop - block.first < static_cast<int32_t>(to)) {
            to = static_cast<uint32_t>(stop - block.first);
        }
        const int32_t last = lastline(fm);
        if (last >= line && last - block.first < static_cast<int32_t>(to)) {
            to = static_cast<uint32_t>(last - block.first) + 1;
        }
    }
    if (block.passed) {
        found.line = block.first + static_cast<int32_t>(walk.backward ? from : to - 1);
        return found;
    }
    const TBlock* b = block.block;
    const RunHit hit = FindInRun(plan, LineRun{b->dat, b->fofs, b->zlen}, from, to, walk.backward);
    if (hit.index < 0) {
        found.line = block.first + static_cast<int32_t>(walk.backward ? from : to - 1);
        return found;
    }
    const auto index = static_cast<uint32_t>(hit.index);
    found.line = block.first + hit.index;
    found.ref = LineRef{b->zlen[index], b->dat + b->fofs[index]};
    found.cell = hit.cell;
    return found;
}

// Colours the match found, turns the previous one to VisitedAttr, and brings it into view.
void Mark(TView* v, const SearchWalk& walk, const Found& found) {
    const int col = static_cast<int>(found.cell - found.ref.text) / 2;
    const int32_t cellsleft = found.ref.len / 2 - col;
    const uint16_t n = MatchLength(SearchPattern, SearchOptions.regular != 0);
    // The previous match first, so that where the two overlap the new one shows whole.
    UnmarkPrevious(v, found.line, static_cast<uint16_t>(col));
    Colour(found.cell, n < cellsleft ? n : cellsleft, FoundAttr);
    LastMatch = MatchPlace{found.line, static_cast<uint16_t>(col), n};
    BringIntoView(v, walk, found.line, col, n);
}

}  // namespace

bool WalkToMatch(const SearchWalk& walk) {
    TView* v = state.view;
    const RunPlan plan = PlanRun(SearchPattern, SearchMode());
    const int32_t rowstep = walk.backward ? -1 : 1;
    // The walk goes through the file memory and leaves the view alone: nothing is drawn on the
    // way, and both ends of the walk put the view in place with gotoLine. A step takes the rest
    // of a block at once, and the key test comes between steps: a block is a few microseconds'
    // work, so a key is still served at once.
    for (int32_t line = currentLine(v);; line += rowstep) {
        const Found found = walk.afterlast && line == LastMatch.line
                                ? AfterLastMatch(v, plan, line)
                                : ThroughBlock(v->fm, plan, walk, line);
        if (found.cell != nullptr) {
            endWalk(v->fm);
            stopReadingOn(v->fm);
            Mark(v, walk, found);
            return true;
        }
        // The first line and the last one (once the file memory knows it) end the walk; input
        // still coming is read on at the last line, which is then looked at again as it may
        // have grown.
        const int32_t last = lastline(v->fm);
        const bool atend = last >= 1 && found.line + rowstep > last;
        if (kbhit() || found.line + rowstep < 1 ||
            (atend && (walk.backward || !readOn(v->fm, false)))) {
            endWalk(v->fm);
            stopReadingOn(v->fm);
            return false;
        }
        line = atend ? found.line - rowstep : found.line;
    }
}

bool PassOverBlocks(bool on) {
    const bool was = passover;
    passover = on;
    return was;
}
