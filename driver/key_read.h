// The key read that maps a key to its row of the key table.
#pragma once

#include "driver/key_table.h"

KeyEntry* ReadKey(KeyEntry* entry);
