// The title screen with its copper bars.
#pragma once

#include <cstdint>

extern const uint8_t TITLE_IMAGE[4000];

void CopperInit(uint16_t size);
void CopperDraw(uint16_t position);
void TitleScreen();
