// The search command with its options panel.
#pragma once

#include <cstdint>

// again 0: Search (the panel with its prompt, then the walk); 1: Search Again; 2: Search Again
// the other way than the strategy says.
void SearchCommand(uint16_t again);
constexpr uint16_t SEARCH_AGAIN_REVERSED = 2;
// Sets the strategy's direction and keeps whether it is global: the prompt opened by / and ?
// shows the direction it will search in.
void SetSearchDirection(bool backward);
