// The status line at the bottom of the viewer's screen.
#pragma once

#include <cstdint>

uint8_t DrawStatusLine();
void UpdateLinePos(uint8_t col);
