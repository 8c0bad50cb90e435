// The viewer's main loop and its scroll commands.
#pragma once

#include <cstdint>

#include "keymap/key_table.h"

// How the loop ended: by the quit command, whose shut-down fades the screen out, or by the one
// that gives the screen back at once.
enum class LoopEnd { Fade, AtOnce };
LoopEnd CommandLoop();
void ScrollRows(int32_t n, bool smooth);
void ScrollCols(int n, bool smooth);
bool ScrollLockOn();
