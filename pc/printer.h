// The printer behind LPT1: a file or device named by the settings, or the system's default
// print queue through its spooler command, or none.
#pragma once

#include <string>

namespace pc {

void ResetPrinter(const std::string& setting);
// Sends what is collected of a spooled page and closes the printer file.
void FlushPrinter();

}  // namespace pc
