// The view's record, its "next page" markers, and the filling of rows from the file memory.
#include "view/view.h"

#include <algorithm>
#include <cstring>

#include "base/fatal.h"
#include "base/program_state.h"
#include "filemem/file_memory_reload.h"
#include "pc/pc.h"

namespace {

// The marker's pattern in code page 437: two kinds of dot as the parts, then the label.
constexpr char NEXT_PAGE_PATTERN[] = "\xF9 \xFA \xFA \xF9 \xFA next page";
// The label overwrites the dots from column 10 on; with its nine characters it covers columns 10
// to 18.
constexpr int kLabelColumn = 10;
constexpr uint8_t kFormFeed = 0x0C;

[[noreturn]] void OutOfMemory() {
    FatalBeforeScreen(1, "FF prepare: Out of memory.\n");
}

uint8_t* Allocate(size_t size) {
    auto* p = static_cast<uint8_t*>(farmalloc(size));
    if (!p) OutOfMemory();
    return p;
}

// The three marker texts of cols characters: L for the left end of the line's range, M for
// its middle, R for its right end.
void BuildMarkerTexts(char* left, char* mid, char* right, int cols) {
    const char* parts[5];
    const char* p = NEXT_PAGE_PATTERN;
    // Each part is used through its first character alone, so the pieces need no terminator. After
    // five steps p stands on the label, whose own space is never split.
    for (auto& part : parts) {
        part = p;
        p = std::strchr(p, ' ') + 1;
    }
    const char* label = p;
    const size_t labellen = std::strlen(label);
    char* texts[3] = {left, mid, right};
    for (char* t : texts) {
        // Only the text for a true end of the range gets the first kind of dot at that end: 0xF9
        // opens left and closes right, while the other ends get 0xFA.
        t[0] = t == left ? parts[0][0] : parts[1][0];
        for (int c = 1; c < cols; ++c) t[c] = parts[2][0];
        t[cols - 1] = t == right ? parts[3][0] : parts[4][0];
        // A narrow screen cuts the label off at cols instead of writing past the text.
        for (size_t c = 0; c < labellen && kLabelColumn + static_cast<int>(c) < cols; ++c)
            t[kLabelColumn + c] = label[c];
        t[cols] = 0;
    }
}

uint8_t* MarkerCells(const char* text, int cols) {
    uint8_t* cells = Allocate(2 * cols + 1);
    std::memset(cells, CTRL_ATTR, 2 * cols);
    cells[2 * cols] = 0;
    for (int c = 0; c < cols; ++c) cells[2 * c] = static_cast<uint8_t>(text[c]);
    return cells;
}

// Markers are recognised by address, not content, so a file line that looks the same is still
// text. Rows must therefore point at the view's own buffers, not at copies.
bool IsMarker(const TView* v, const uint8_t* text) {
    return text && (text == v->ffleft || text == v->ffmid || text == v->ffright);
}

// Offset 0 is tested first, so a virtual screen no wider than the display gets the left marker.
// With vcols 100 and cols 80, offsets 1 to 19 give the middle one and 20 or more the right one.
uint8_t* MarkerFor(const TView* v) {
    const int widest = state.screen.vcols - state.screen.cols;
    if (v->hoff == 0) return v->ffleft;
    return v->hoff >= widest ? v->ffright : v->ffmid;
}

}  // namespace

// Builds the view in self, or on the heap when self is null. Only a failed allocation of the view
// itself returns null; the later ones end the program. The row table's entries are not set here,
// so refill must run before rows are read.
TView* NewTView(TView* self, uint16_t vofs, uint8_t margin, TFileMem* fm) {
    TView* v = self ? self : static_cast<TView*>(farmalloc(sizeof(TView)));
    if (!v) return nullptr;
    std::memset(v, 0, sizeof *v);
    v->vofs = vofs;
    v->fm = fm;
    v->margin = margin;
    v->top = 1;
    v->hoff = 0;
    const int rows = state.screen.rows;
    const int cols = state.screen.cols;
    v->rowtab = static_cast<LineRef*>(farmalloc(rows * sizeof(LineRef)));
    if (!v->rowtab) OutOfMemory();
    char* left = reinterpret_cast<char*>(Allocate(cols + 1));
    char* mid = reinterpret_cast<char*>(Allocate(cols + 1));
    char* right = reinterpret_cast<char*>(Allocate(cols + 1));
    BuildMarkerTexts(left, mid, right, cols);
    v->ffleft = MarkerCells(left, cols);
    v->ffmid = MarkerCells(mid, cols);
    v->ffright = MarkerCells(right, cols);
    farfree(left);
    farfree(mid);
    farfree(right);
    return v;
}

// Bit 0 of flags also frees the view itself; leave it clear when the caller supplied the storage.
void destroy(TView* v, int flags) {
    if (!v) return;
    farfree(v->rowtab);
    farfree(v->ffleft);
    farfree(v->ffmid);
    farfree(v->ffright);
    v->rowtab = nullptr;
    v->ffleft = v->ffmid = v->ffright = nullptr;
    if (flags & 1) farfree(v);
}

// Expects an unshifted row, since the form feed is looked for in the line's first cell.
void markPage(TView* v, int row) {
    LineRef& r = v->rowtab[row];
    if (r.text && r.text[0] == kFormFeed && r.len > 0 && !IsMarker(v, r.text)) {
        r.text = MarkerFor(v);
        // Exactly the screen's width, one cell less than render draws, so render fills the extra
        // cell with background.
        r.len = 2 * state.screen.cols;
    }
}

// For markers, hoff must already hold the new offset, because the replacement is chosen from it.
void shiftRow(TView* v, int row, int cols) {
    LineRef& r = v->rowtab[row];
    if (!r.text) return;
    if (IsMarker(v, r.text)) {
        r.text = MarkerFor(v);
        return;
    }
    // Not limited at the line's end: a shift back by the same amount must restore length and
    // pointer exactly. Each column is two bytes, character and attribute.
    r.len -= 2 * cols;
    r.text += 2 * cols;
}

void applyOffset(TView* v, int row) {
    shiftRow(v, row, v->hoff);
}

// nextLine carries on from the line fetchLine located, so the fetch must come first. Marking
// precedes shifting because a shift would move the first cell out of markPage's sight.
void fillRows(TView* v, int from, int to, int32_t line) {
    if (from >= state.screen.rows) return;
    LineRef* rt = v->rowtab;
    rt[from] = fetchLine(v->fm, line);
    markPage(v, from);
    for (int k = from + 1; k < to; ++k) {
        rt[k] = nextLine(v->fm);
        markPage(v, k);
    }
    if (v->hoff > 0)
        for (int k = from; k < to; ++k) applyOffset(v, k);
}

int firstTextRow(const TView* v) {
    if (v->top >= 1) return 0;
    const int64_t above = 1 - int64_t{v->top};
    return above < state.screen.rows ? static_cast<int>(above) : state.screen.rows;
}

int rowsAfterEnd(const TView* v) {
    const int rows = state.screen.rows;
    const int32_t last = lastline(v->fm);
    if (last < 1 || int64_t{v->top} + rows - 1 <= last) return 0;
    const int64_t holding = int64_t{last} - v->top + 1;  // the rows that still hold lines
    return holding > 0 ? rows - static_cast<int>(holding) : rows;
}

void clearRows(TView* v, int from, int to) {
    for (int k = from; k < to; ++k) v->rowtab[k] = NO_LINE;
}

void refill(TView* v) {
    const int rows = state.screen.rows;
    const int first = firstTextRow(v);
    const int last = rows - rowsAfterEnd(v);
    clearRows(v, 0, first);
    // At least one row is requested even when none should hold text; the clearing afterwards
    // empties it again.
    fillRows(v, first, std::max(last, first + 1), v->top < 1 ? 1 : v->top);
    clearRows(v, last, rows);
}

bool isTextRow(const TView* v, LineRef ref) {
    return ref.text && !IsMarker(v, ref.text) && ref.len > 1;
}

int widestOffset(const TView* v) {
    const ScreenGeometry& g = state.screen;
    int widest = g.vcols - g.cols;
    const int rows = shownTextRows();
    for (int row = 0; row < rows; ++row) {
        const LineRef& r = v->rowtab[row];
        if (!r.text || IsMarker(v, r.text)) continue;
        // Shifting shortened len by hoff cells, so adding hoff gives the full line length. A
        // 100-cell line on 80 columns yields 20 at any offset.
        const int end = static_cast<int>(r.len / 2) + v->hoff - g.cols;
        if (end > widest) widest = end;
    }
    return widest;
}

int shownTextRows() {
    const int rows = state.screen.rows;
    return DisplayRows() < rows ? rows - 2 : rows - 1;
}

bool isLineShown(const TView* v, int32_t m, int32_t x) {
    if (x < 1) return false;
    const int32_t last = lastline(v->fm);
    if (last >= 1 && x > last) return false;
    const int64_t top = int64_t{m} - v->margin;
    return top <= x && x < top + shownTextRows();
}

bool isMarkerRow(const TView* v, int row) {
    if (row < 0 || row >= state.screen.rows) return false;
    return IsMarker(v, v->rowtab[row].text);
}
