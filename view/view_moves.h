// The view on the screen: drawing its rows into video memory, and moving it by rows, by
// columns and to a line.
#pragma once

#include <cstdint>

#include "view/view.h"

void render(TView* v);
int32_t moveRows(TView* v, int32_t n);
int moveCols(TView* v, int n);
int gotoLine(TView* v, int h, int32_t line);
// A line beyond the end of any file: gotoLine limits it to the last line, so it goes to the end.
constexpr int32_t END_OF_TEXT = 0x7FFFFFD0;
