// The video BIOS (int 10h) for the one mode it knows, 80 x 25 colour text.
#pragma once

namespace pc {

// Function 00h with mode 3: registers, colours, BIOS data, cursor; clear fills video memory
// with blanks in attribute 0x07.
void SetTextMode3(bool clear);

}  // namespace pc
