// The search command with its options panel.
#pragma once

#include <cstdint>

// again 0: Search (the panel with its prompt, then the walk); 1: Search Again.
void SearchCommand(uint16_t again);
// The line editor's Alt+letter handler at the prompt: c, w, r, a, s (either case) change one
// option; the options line is drawn again in every case.
char ToggleSearchOption(char letter);
// Draws the options line (console row 5) and leaves the cursor where it was.
char DrawSearchOptions();
