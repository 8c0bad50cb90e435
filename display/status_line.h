// The status line at the bottom of the viewer's screen.
#pragma once

#include <cstdint>

uint8_t DrawStatusLine();
void UpdateLinePos(uint8_t col);
// A notice over the status row, after the program and file as the status line names them,
// cut to the row; it stands until the status line is drawn again.
void ShowStatusNotice(const char* text);
