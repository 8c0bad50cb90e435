// Printing the visible screen.
#pragma once

#include <cstdint>

void PrintScreen(uint8_t r);
