// The search command with its options panel.
#pragma once

#include <cstdint>

// again 0: Search (the panel with its prompt, then the walk); 1: Search Again.
void SearchCommand(uint16_t again);
