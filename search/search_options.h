// The search options line of the panel, and the keys that change it.
#pragma once

// The line editor's Alt+letter handler at the prompt: c, w, r, a, s (either case) change one
// option; the options line is drawn again in every case.
char ToggleSearchOption(char letter);
// Draws the options line (console row 5) and leaves the cursor where it was.
char DrawSearchOptions();
