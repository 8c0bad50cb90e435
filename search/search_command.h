// The search command with its options panel.
#pragma once

#include <cstdint>

void SearchCommand(uint16_t again);
