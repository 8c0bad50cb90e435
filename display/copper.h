// The copper bar: a band of colour that the title screen rides down the screen on the beam.
#pragma once

#include <cstdint>

void CopperInit(uint16_t size);
void CopperDraw(uint16_t position);
