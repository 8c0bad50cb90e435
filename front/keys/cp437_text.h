// Code page 437 text in a UTF-8 world: the characters the PC shows, written for a terminal, and
// typed UTF-8 characters mapped back to the PC's code page where it has them.
#pragma once

#include <string_view>

#include "pc/cp437.h"

namespace front {

// The UTF-8 encoding of the character the PC shows for this code page 437 byte (control range
// as the PC's symbols, 0 as a blank).
std::string_view Utf8OfCp437(unsigned char ch);

// The mappings the other way are the character set's own (pc/cp437.h).
using pc::Cp437FromUnicode;
using pc::DecodeUtf8;

}  // namespace front
