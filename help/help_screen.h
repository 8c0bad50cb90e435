// The F1 help panel.
#pragma once

#include "driver/key_table.h"

KeyEntry* HelpScreen(KeyEntry* entry);
