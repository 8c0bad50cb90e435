// The key read that maps a key to its row of the key table.
#pragma once

#include "keymap/key_table.h"

KeyEntry* ReadKey(KeyEntry* entry);
// Whether the key ReadKey read last was the keypad's / (told from the main keys' by the
// enhanced keyboard's 0xE0): it is Gray / only, never the slash that opens the search.
bool KeypadSlashRead();
