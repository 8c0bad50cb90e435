// The search's walk through the file and what it does with a match.
#pragma once

#include <cstdint>

struct SearchWalk {
    bool backward;      // towards the start of the file
    bool afterlast;     // on the last match's line, look only after that match's first cell
    int origcol;        // the view's horizontal offset when the command began
    int32_t startline;  // the view's current line when the command began
    bool quiet;         // the match is brought into view without drawing (before the viewer shows)
};

// Tests line after line from the view's current line on, without drawing, until a match, the
// end (or start) of the file, or a waiting key. A match is coloured, the previous one turned
// to VisitedAttr, LastMatch updated and the view brought to the match. Returns whether a match
// was found; otherwise the view has not been moved.
bool WalkToMatch(const SearchWalk& walk);

// Whether the walk passes over the blocks of the file that cannot hold the pattern without
// making their cells (the program always does); returns the setting before. Off, every block
// the walk looks at gets its cells, which the tests hold the walk against.
bool PassOverBlocks(bool on);
