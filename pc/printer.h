// The printer behind LPT1: a file or device named by the settings, or the system's default
// print queue through its spooler command, or none.
#pragma once

#include <string>

namespace pc {

// setting: the printer file or device, empty for the print queue; utf8: the page is written as
// UTF-8 with LF line ends, else as the PC's bytes with CR LF.
void ResetPrinter(const std::string& setting, bool utf8);
// Sends what is collected of a spooled page and closes the printer file.
void FlushPrinter();

}  // namespace pc
