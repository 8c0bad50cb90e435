// Text from outside the program (what the user typed, names read from a directory) as the
// messages show it. A control character in it would drive the terminal the message goes to:
// set its title, clear its screen, start a sequence that swallows what follows. So each one is
// written as a backslash and three octal digits. Everything else shows as the status line
// shows a name, in the PC's characters: a UTF-8 character the code page has stays, one it
// lacks is '?', and a byte of no UTF-8 character is the PC's glyph for it.
#pragma once

#include <string>

// Escapes the C0 controls, DEL, the C1 controls (as UTF-8, U+0080 to U+009F, and as single
// bytes 0x80 to 0x9F outside any UTF-8 sequence, which an 8-bit terminal takes as controls).
std::string ShownText(const char* text);
