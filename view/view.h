// The window of screen rows over the file memory.
#pragma once

#include <cstdint>

#include "filemem/file_memory.h"
#include "filemem/line_ref.h"

struct TView {
    LineRef* rowtab;   // one reference per screen row, row 0 at the top
    uint8_t* ffleft;   // next-page marker cells while hoff is 0
    uint8_t* ffmid;    // ... while 0 < hoff < vcols - cols
    uint8_t* ffright;  // ... while hoff >= vcols - cols
    uint16_t vofs;     // video offset of row 0
    TFileMem* fm;
    uint8_t margin;  // row of the current line
    int32_t top;     // line shown on row 0
    // Horizontal offset in columns: 0 to vcols - cols, or as far as the longest line shown needs
    // to show its end.
    uint16_t hoff;
};

TView* NewTView(TView* self, uint16_t vofs, uint8_t margin, TFileMem* fm);
void destroy(TView* v, int flags);

void refill(TView* v);
void markPage(TView* v, int row);
void applyOffset(TView* v, int row);
// Moves a row's reference cols columns to the right (left when negative); a next-page marker
// becomes the one for the view's offset instead.
void shiftRow(TView* v, int row, int cols);
// Rows from to to - 1 (at least row from) get the lines from line on, each made into the
// next-page marker when it is a form feed, and shifted by the view's offset.
void fillRows(TView* v, int from, int to, int32_t line);
// The rows above line 1 when the view's top is above it, and the rows after the file's last
// line when that is known.
int firstTextRow(const TView* v);
int rowsAfterEnd(const TView* v);
void clearRows(TView* v, int from, int to);
inline LineRef* rowTable(TView* v) {
    return v->rowtab;
}

inline int32_t currentLine(const TView* v) {
    return v->top + v->margin;
}
bool isTextRow(const TView* v, LineRef ref);
// The largest horizontal offset for the rows shown: vcols - cols, or more where a line needs it
// to bring its last cell to the screen's right edge.
int widestOffset(const TView* v);
// The largest offset gotoLine takes: the end of the longest line the file memory holds.
constexpr int MOST_OFFSET = 16383;
// The text rows from the top that the display shows: all above the status line, or one less
// where it leaves out the bottom text row (a terminal of 24 rows).
int shownTextRows();
bool isLineShown(const TView* v, int32_t m, int32_t x);
bool isMarkerRow(const TView* v, int row);
