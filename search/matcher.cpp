// The line matcher and its small pattern language: '^' and '$' anchors, backslash escapes and
// the any-character dot, with optional case folding and a whole-word rule. It works on the
// cells in place and never looks past the line it is given.
#include "search/matcher.h"

#include <cstddef>
#include <cstring>

#include "search/case_fold.h"
#include "search/cell_scan.h"

namespace {

struct Element {
    uint8_t ch;
    bool escaped;
};

struct Pattern {
    const char* begin;
    const char* end;
    bool regular;
    bool fold;
};

// Escapes are read forwards everywhere, the end-anchored scan included, so a pattern means
// the same thing whichever scan runs it.
inline Element TakeElement(const char*& p, const char* end, bool regular) {
    if (regular && *p == '\\' && p + 1 < end) {
        const Element e{static_cast<uint8_t>(p[1]), true};
        p += 2;
        return e;
    }
    return Element{static_cast<uint8_t>(*p++), false};
}

inline bool ElementMatches(Element e, uint8_t cellch, bool fold) {
    if (e.ch == '.' && !e.escaped) return true;
    return fold ? UpperChar(e.ch) == UpperChar(cellch) : e.ch == cellch;
}

inline bool IsSeparator(uint8_t ch) {
    return ch == ' ' || ch == '\t';
}

// A backslash with nothing after it to escape: such a pattern can match nothing.
bool EndsInOpenEscape(const char* p, const char* end) {
    while (p < end) {
        if (*p == '\\') {
            if (p + 1 == end) return true;
            p += 2;
        } else {
            ++p;
        }
    }
    return false;
}

size_t CountElements(const Pattern& pat) {
    size_t n = 0;
    for (const char* p = pat.begin; p < pat.end; ++n) TakeElement(p, pat.end, pat.regular);
    return n;
}

// Compares the pattern's elements with the cells from cell on; the cell after the last one
// compared, or null on a mismatch or when the line ends first.
const uint8_t* MatchFrom(const uint8_t* cell, const uint8_t* lineend, const char* p,
                         const Pattern& pat) {
    while (p < pat.end) {
        if (cell >= lineend) return nullptr;
        if (!ElementMatches(TakeElement(p, pat.end, pat.regular), cell[0], pat.fold)) {
            return nullptr;
        }
        cell += 2;
    }
    return cell;
}

inline bool StartsWord(const uint8_t* line, const uint8_t* cell) {
    return cell == line || IsSeparator(cell[-2]);
}

inline bool EndsWord(const uint8_t* after, const uint8_t* lineend) {
    return after == lineend || IsSeparator(after[0]);
}

uint8_t* StartAnchored(uint8_t* line, const uint8_t* lineend, const Pattern& pat, bool words) {
    if (pat.begin == pat.end) return line;
    const uint8_t* after = MatchFrom(line, lineend, pat.begin, pat);
    if (after == nullptr || (words && !EndsWord(after, lineend))) return nullptr;
    return line;
}

uint8_t* EndAnchored(uint8_t* line, uint8_t* lineend, const Pattern& pat, bool words) {
    const size_t n = CountElements(pat);
    if (n > static_cast<size_t>(lineend - line) / 2) return nullptr;
    uint8_t* first = lineend - 2 * n;
    if (MatchFrom(first, lineend, pat.begin, pat) == nullptr) return nullptr;
    if (words && !StartsWord(line, first)) return nullptr;
    return first;
}

uint8_t* Unanchored(uint8_t* line, uint8_t* lineend, const Pattern& pat, bool words) {
    const size_t n = CountElements(pat);
    const size_t cells = static_cast<size_t>(lineend - line) / 2;
    if (n > cells) return nullptr;
    // Candidates for the first cell lie where the whole pattern still fits.
    const uint8_t* candidatesend = line + 2 * (cells - n + 1);
    const char* rest = pat.begin;
    const Element first = TakeElement(rest, pat.end, pat.regular);
    const bool anyfirst = first.ch == '.' && !first.escaped;
    const uint8_t a = pat.fold ? UpperChar(first.ch) : first.ch;
    const uint8_t b = pat.fold ? FoldPartner(a) : a;
    for (const uint8_t* s = line; s < candidatesend; s += 2) {
        if (!anyfirst) {
            s = FindCellChar(s, candidatesend, a, b);
            if (s == candidatesend) break;
        }
        if (words && !StartsWord(line, s)) continue;
        const uint8_t* after = MatchFrom(s + 2, lineend, rest, pat);
        if (after == nullptr || (words && !EndsWord(after, lineend))) continue;
        return line + (s - line);
    }
    return nullptr;
}

}  // namespace

uint8_t* FindInLine(uint8_t* line, uint32_t len, const char* pattern, uint8_t mode) {
    if (line == nullptr || pattern == nullptr || len <= 1 || line[0] == 0 || *pattern == 0) {
        return nullptr;
    }
    len &= ~1u;
    uint8_t* lineend = line + len;
    const size_t plen = std::strlen(pattern);
    const bool regular = (mode & SEARCH_REGULAR) != 0;
    const bool words = (mode & SEARCH_WORDS) != 0;
    Pattern pat{pattern, pattern + plen, regular, (mode & SEARCH_CASE) != 0};
    if (!regular) return Unanchored(line, lineend, pat, words);

    if (EndsInOpenEscape(pat.begin, pat.end)) return nullptr;
    if (pattern[0] == '^') {
        ++pat.begin;
        return StartAnchored(line, lineend, pat, words);
    }
    if (plen == 1 && pattern[0] == '$') return lineend;
    if (plen >= 2 && pattern[plen - 1] == '$' && pattern[plen - 2] != '\\') {
        --pat.end;
        return EndAnchored(line, lineend, pat, words);
    }
    return Unanchored(line, lineend, pat, words);
}

uint16_t MatchLength(const char* pattern, bool regular) {
    if (pattern == nullptr || *pattern == 0) return 0;
    const size_t plen = std::strlen(pattern);
    if (!regular) return static_cast<uint16_t>(plen);
    const char* p = pattern;
    const char* end = pattern + plen;
    if (*p == '^') ++p;
    uint16_t n = 0;
    while (p < end) {
        if (*p == '$' && p + 1 == end) break;
        if (*p == '\\') {
            if (p + 1 == end) break;
            p += 2;
        } else {
            ++p;
        }
        ++n;
    }
    return n;
}
