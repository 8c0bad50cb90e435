// The viewer's main loop and its scroll commands.
#pragma once

#include <cstdint>

#include "keymap/key_table.h"

void CommandLoop();
void ScrollRows(int32_t n, bool smooth);
void ScrollCols(int n, bool smooth);
bool ScrollLockOn();
