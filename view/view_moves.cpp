// Drawing the rows into video memory, and moving the view by rows, by columns and to a line.
#include "view/view_moves.h"

#include <algorithm>
#include <cstring>

#include "base/program_state.h"
#include "filemem/file_memory.h"
#include "filemem/file_memory_reload.h"
#include "pc/pc.h"
#include "view/view.h"

namespace {

// A blank in the text's background colour: foreground and background both that colour.
constexpr uint8_t kFill = (TEXT_ATTR >> 4) | (TEXT_ATTR & 0xF0);

// The top row can show nothing above line 1 but the rows above the margin.
int32_t LowestTop(const TView* v) {
    return 1 - v->margin;
}

}  // namespace

void render(TView* v) {
    const ScreenGeometry& g = state.screen;
    // One cell more than the screen shows: the one that slides in during pixel panning.
    const int32_t width = (g.cols + 1) * 2;
    for (int i = 0; i < g.rows; ++i) {
        uint8_t* d = MK_FP(g.vseg, static_cast<uint16_t>(v->vofs + i * g.vcols * 2));
        const LineRef& r = v->rowtab[i];
        if (r.len >= width) {
            std::memcpy(d, r.text, width);
        } else if (r.len > 0) {
            std::memcpy(d, r.text, r.len);
            std::memset(d + r.len, kFill, width - r.len);
        } else {
            std::memset(d, kFill, width);
        }
    }
}

int32_t moveRows(TView* v, int32_t n) {
    if (n == 0) return 0;
    const int rows = state.screen.rows;
    const int32_t last = lastline(v->fm);
    int64_t m = n < 0 ? -int64_t{n} : n;
    if (n < 0) {
        if (v->top - m < LowestTop(v)) m = int64_t{v->top} + v->margin - 1;
    } else if (last >= 1) {
        int64_t room = int64_t{last} - v->top - v->margin;  // last line on the margin row
        if (room < m) m = room;
    } else if (int64_t{v->top} + m > INT32_MAX - 2 * rows) {
        m = INT32_MAX - 2 * rows - int64_t{v->top};
    }
    if (m <= 0) return 0;
    v->top = static_cast<int32_t>(n < 0 ? v->top - m : v->top + m);
    const int32_t moved = static_cast<int32_t>(n < 0 ? -m : m);
    if (m >= rows) {
        refill(v);
        return moved;
    }
    const int k0 = static_cast<int>(m);
    const int trailing = rowsAfterEnd(v);
    LineRef* rt = v->rowtab;
    const uint64_t loads = blockLoads(v->fm);
    if (n < 0) {
        std::memmove(rt + k0, rt, (rows - k0) * sizeof *rt);
        const int from = firstTextRow(v);
        clearRows(v, 0, from);
        fillRows(v, from, std::max(k0, from + 1), v->top < 1 ? 1 : v->top);
    } else {
        std::memmove(rt, rt + k0, (rows - k0) * sizeof *rt);
        fillRows(v, rows - k0, rows, v->top + rows - k0);
    }
    // The fetch refilled slots that the rows kept from before may point into: fetch them all
    // again rather than show cells that now belong to other lines.
    if (blockLoads(v->fm) != loads) refill(v);
    clearRows(v, rows - trailing, rows);
    // Down towards an end not known before: when the fetches found it above the margin row,
    // the view stops with the last line there, as it would have with the end known.
    if (n > 0 && last < 1) {
        const int32_t end = lastline(v->fm);
        if (end >= 1 && currentLine(v) > end) {
            const int32_t before = v->top - moved;
            const int32_t top = std::max(before, end - v->margin);
            v->top = top;
            refill(v);
            return top - before;
        }
    }
    return moved;
}

int moveCols(TView* v, int n) {
    if (n == 0) return 0;
    const ScreenGeometry& g = state.screen;
    if (n < 0 && v->hoff < -n) n = -v->hoff;
    if (n > 0) {
        const int widest = widestOffset(v);
        if (v->hoff + n > widest) n = widest > v->hoff ? widest - v->hoff : 0;
    }
    if (n == 0) return 0;
    v->hoff = static_cast<uint16_t>(v->hoff + n);
    for (int i = 0; i < g.rows; ++i) shiftRow(v, i, n);
    return n;
}

int gotoLine(TView* v, int h, int32_t x) {
    const ScreenGeometry& g = state.screen;
    // Any column of any line: the caller knows the line that needs it (a search's match).
    if (h > MOST_OFFSET - g.cols) h = MOST_OFFSET - g.cols;
    if (h < 0) h = 0;
    if (x < 1) x = 1;
    // Towards an end not yet known: load block after block, and give way to a key. The blocks
    // on the way are not shown; only the ones the screen needs at the end are made into cells.
    while (lastline(v->fm) < 1 && int64_t{lastLoadedLine(v->fm)} - g.rows <= x) {
        const int32_t before = lastLoadedLine(v->fm);
        seekLine(v->fm, before + 1);
        if (BiosKeyAvailable()) {
            v->hoff = static_cast<uint16_t>(h);
            int64_t top = int64_t{lastLoadedLine(v->fm)} - g.rows - 5;
            // With fewer lines in memory than that needs, line 1 goes on the margin row.
            v->top = top < LowestTop(v) ? LowestTop(v) : static_cast<int32_t>(top);
            refill(v);
            return -1;
        }
        if (lastline(v->fm) < 1 && lastLoadedLine(v->fm) <= before) break;  // nothing more
    }
    const int32_t last = lastline(v->fm);
    if (last >= 1 && x > last) x = last;
    v->top = x - v->margin;
    v->hoff = static_cast<uint16_t>(h);
    refill(v);
    return 0;
}
