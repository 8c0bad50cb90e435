// A modal single-line editor at the cursor.
#pragma once

#include <cstdint>

#include "editor/history.h"

using ExtraKeyHandler = char (*)(char letter);

char* Eingabe(uint8_t width, const char* allowed, THistory* history, const char* extrakeys,
              ExtraKeyHandler handler, uint16_t beep);
