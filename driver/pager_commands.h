// The commands of the keys pagers have, beyond the viewer's own scroll commands.
#pragma once

#include <cstdint>

// The screen row that shows the last line of the text at its end: the bottom text row that
// the display shows.
int BottomTextRow();
// The end of the text as the last screenful, the horizontal offset kept. A key pressed while
// the file loads stops the loading, as it does for End of Text.
void LastScreen();
// Before the viewer shows: the view where the start command of the command line says (+N,
// +G, +/pattern), without drawing.
void PlaceStart();
// Half of the text rows towards the end (direction +1) or the start (-1).
void HalfPage(int direction, bool smooth);
// The search prompt, its direction set first (the options line shows it).
void SearchInDirection(bool backward);
