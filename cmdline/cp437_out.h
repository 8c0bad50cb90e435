// The program's texts are code page 437 (the version's beta and superscript two, the rules of
// the listings, the arrows of the key names); the terminal around it speaks UTF-8. Everything
// the listings print goes through here.
#pragma once

#include <cstddef>
#include <cstdio>

// Writes code page 437 bytes as UTF-8. Line ends, carriage returns and tabs stay what they
// are; every other byte becomes the character the PC shows for it.
void WriteCp437(std::FILE* out, const char* text, size_t size);
// printf into code page 437, then WriteCp437: field widths count PC characters, not bytes.
int Cp437Printf(std::FILE* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
