// The auto-scroll: the text moves by itself until a key stops it.
#pragma once

#include <cstdint>

#include "keymap/key_table.h"

// Runs until a key ends it; that key is handed back in *pending. code: the command that
// started it.
void AutoScroll(KeyEntry* pending, uint16_t code);
// The speed of the auto-scroll one step faster or slower (code: CMD_ANIM_FASTER or
// CMD_ANIM_SLOWER); returns the scan lines a frame it moves by.
int AnimSpeedStep(uint16_t code);
