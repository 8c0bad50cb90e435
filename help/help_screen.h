// The F1 help panel.
#pragma once

#include "keymap/key_table.h"

KeyEntry* HelpScreen(KeyEntry* entry);
