// The screen the virtual PC shows when it has booted: a banner, and the DOS prompt with the
// command that started the program. This is the user's screen that the program saves and
// restores.
#pragma once

#include <string>

namespace pc {

constexpr const char* kBootBanner = "vexo virtual PC - VGA 80 x 25 colour text";

void DrawBootScreen(const std::string& commandline);

}  // namespace pc
