// The title screen with its copper bars.
#pragma once

#include <cstdint>

void TitleScreen();
