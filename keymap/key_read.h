// The key read that maps a key to its row of the key table.
#pragma once

#include "keymap/key_table.h"

KeyEntry* ReadKey(KeyEntry* entry);
