// The viewer's first screen: the view from its line (a file of one to three lines shows its
// last line on the margin row) and the status line, in the layout EnterViewerLayout set.
#pragma once

void DrawFirstScreen();
