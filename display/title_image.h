// The picture of the title screen.
#pragma once

#include <cstdint>

// 80 x 25 cells, character then attribute, row by row.
extern const uint8_t (&TITLE_IMAGE)[4000];
