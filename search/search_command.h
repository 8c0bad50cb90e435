// The search command with its options panel.
#pragma once

#include <cstdint>

// again 0: Search (the panel with its prompt, then the walk); 1: Search Again; 2: Search Again
// the other way than the strategy says.
void SearchCommand(uint16_t again);
constexpr uint16_t SEARCH_AGAIN_REVERSED = 2;
// Before the viewer shows: looks for pattern from line 1 on, as a search would but without
// drawing, and leaves the view with the match in it (the first page when it is on that page).
// False when there is none; the view is then on the first page.
bool FindAtStart(const char* pattern);
// Sets the strategy's direction and keeps whether it is global: the prompt opened by / and ?
// shows the direction it will search in.
void SetSearchDirection(bool backward);
