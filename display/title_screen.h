// The title screen with its copper bars.
#pragma once

#include <cstdint>

// 80 x 25 cells, character then attribute, row by row.
extern const uint8_t (&TITLE_IMAGE)[4000];

void CopperInit(uint16_t size);
void CopperDraw(uint16_t position);
void TitleScreen();
