// Text from outside the program (what the user typed, names read from a directory) as the
// messages show it. A control character in it would drive the terminal the message goes to:
// set its title, clear its screen, start a sequence that swallows what follows. So each one is
// written as a backslash and three octal digits; everything else, UTF-8 included, stays.
#pragma once

#include <string>

// Escapes the C0 controls, DEL, the C1 controls (as UTF-8, U+0080 to U+009F, and as single
// bytes 0x80 to 0x9F outside any UTF-8 sequence, which an 8-bit terminal takes as controls).
std::string ShownText(const char* text);
