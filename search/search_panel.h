// The three-row panel that slides up over the split screen for the search prompt.
#pragma once

// Draws the panel, slides it in, reads a new search text into SearchPattern (null when the
// prompt was abandoned or left empty) and slides the panel out again.
void PromptForSearch();
