// The status line at the bottom of the viewer's screen.
#pragma once

#include <cstdint>

uint8_t DrawStatusLine();
void UpdateLinePos(uint8_t col);

// The one update of a frame after the view has moved: at the start of the next vertical
// retrace the view is drawn anew, then the status line is rewritten, or on a long way only its
// line number.
void ShowView();
void ShowViewLineNumber();
// The viewer's first screen: the view from its line (a file of one to three lines shows its
// last line on the margin row) and the status line, in the layout EnterViewerLayout set.
void DrawFirstScreen();
