// Code page 437 text in a UTF-8 world: the characters the PC shows, written for a terminal, and
// typed UTF-8 characters mapped back to the PC's code page where it has them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace front {

// The UTF-8 encoding of the character the PC shows for this code page 437 byte (control range
// as the PC's symbols, 0 as a blank).
std::string_view Utf8OfCp437(unsigned char ch);

// The code page 437 byte of a Unicode character; nullopt where the code page lacks it. Space
// gives 0x20 (not the blank 0), the no-break space 0xFF.
std::optional<unsigned char> Cp437FromUnicode(char32_t cp);

// Appends the UTF-8 encoding of cp.
void AppendUtf8(std::string* out, char32_t cp);

// Decodes the character at *pos and moves *pos past it; nullopt (and *pos past the bad byte)
// for a malformed, overlong or surrogate sequence.
std::optional<char32_t> DecodeUtf8(std::string_view text, size_t* pos);

}  // namespace front
