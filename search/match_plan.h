// The matcher's reading of a pattern (PlanMatch in matcher.h makes it), made once and used on
// many lines: a search walks through millions of lines with the same pattern, and FindInLine
// would read the pattern anew for each. With it, the pattern's elements as the scans read them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "filemem/parse/cpu_features.h"

enum class MatchKind : uint8_t {
    NEVER,         // null or empty pattern, or a backslash left with nothing to escape
    START,         // Regular, begins with '^'
    LINE_END,      // Regular, the one character '$'
    END_ANCHORED,  // Regular, ends with an unescaped '$'
    UNANCHORED,
};

struct MatchPlan {
    MatchKind kind;
    const char* begin;  // the elements to compare, anchors left out
    const char* end;
    size_t n;  // elements in [begin, end)
    bool regular, fold, words;
    // The unanchored scan looks for its key, the first element that is not a dot, and for the
    // element after it when that is no dot either; each in either case when folding.
    bool havekey, havesecond;
    size_t keyindex;
    uint8_t a1, b1, a2, b2;
    CellScan scan;  // the width of the cell scans that look for the key
};

// One element of a pattern: a character, or in Regular mode a backslash with the character it
// makes literal.
struct PatternElement {
    uint8_t ch;
    bool escaped;
};

// The element at p, stepping p over it. Escapes are read forwards everywhere, the end-anchored
// scan included, so a pattern means the same thing whichever scan runs it.
inline PatternElement TakeElement(const char*& p, const char* end, bool regular) {
    if (regular && *p == '\\' && p + 1 < end) {
        const PatternElement e{static_cast<uint8_t>(p[1]), true};
        p += 2;
        return e;
    }
    return PatternElement{static_cast<uint8_t>(*p++), false};
}

// The dot matches any cell, unless a backslash made it literal.
inline bool IsWildcard(PatternElement e) {
    return e.ch == '.' && !e.escaped;
}
