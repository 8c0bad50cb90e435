// The key read that maps a key to its row of the key table.
#pragma once

#include "keymap/key_table.h"

KeyEntry* ReadKey(KeyEntry* entry);
// The row of a key the BIOS gives (scan code << 8 | ASCII code), as ReadKey would map it when
// read: for a look at a waiting key without taking it. The sentinel row for an unknown key.
const KeyEntry* KeyRowOf(uint16_t key);
// Whether the key ReadKey read last was the keypad's / (told from the main keys' by the
// enhanced keyboard's 0xE0): it is Gray / only, never the slash that opens the search.
bool KeypadSlashRead();
