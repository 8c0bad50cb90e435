// File names in the PC's code page: a UTF-8 name's characters become the code page 437
// characters that show them, one byte each, so that the status line shows the name as it is
// meant and the name search compares it character by character. A byte that is no part of a
// UTF-8 character (a name in a legacy encoding) stays as it is, as the text's bytes do.
#pragma once

#include <string>

// What the status line shows: each character as the text shows it (its glyph, a look-alike,
// the replacement glyph; none for a mark of no width, two for a wide character).
std::string NameGlyphs(const char* name);
// What the name search compares: the same, but a character shown by the replacement glyph as
// its own UTF-8 bytes, so that names of such characters still differ.
std::string NameLetters(const char* name);
