// A modal single-line editor at the cursor.
#pragma once

#include <cstdint>

#include "editor/history.h"

// Receives the lower-case letter of an accepted Alt+letter key; it may draw, but must leave the
// console cursor and the text colour as it found them. Its result is ignored.
using ExtraKeyHandler = char (*)(char letter);

// Reads a line in a field of width columns at the cursor, echoing in the current colours.
// Returns the text as a far-heap string of width + 1 bytes (the caller frees it with farfree),
// or null for Esc, Ctrl-C, an empty text, an unusable allowed set or no memory. A text accepted
// with Enter is added to history, when one is given. beep goes to every Beep of a refused key.
char* Eingabe(uint8_t width, const char* allowed, THistory* history, const char* extrakeys,
              ExtraKeyHandler handler, uint16_t beep);
