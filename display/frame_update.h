// The one update of a frame after the view has moved: at the start of the next vertical
// retrace the view is drawn anew, then the status line is rewritten, or on a long way only its
// line number.
#pragma once

void ShowView();
void ShowViewLineNumber();
