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
    size_t n;  // elements in [begin, end)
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

// One pass over the pattern for its end and its number of elements. A backslash with nothing
// after it to escape makes the pattern unmatchable; then the result's n is 0 and end is null.
Pattern Analyse(const char* pattern, bool regular, bool fold) {
    Pattern pat{pattern, nullptr, 0, regular, fold};
    const char* p = pattern;
    for (; *p != 0; ++pat.n) {
        if (regular && *p == '\\') {
            if (p[1] == 0) return Pattern{pattern, nullptr, 0, regular, fold};
            p += 2;
        } else {
            ++p;
        }
    }
    pat.end = p;
    return pat;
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
    const size_t n = pat.n;
    if (n > static_cast<size_t>(lineend - line) / 2) return nullptr;
    uint8_t* first = lineend - 2 * n;
    if (MatchFrom(first, lineend, pat.begin, pat) == nullptr) return nullptr;
    if (words && !StartsWord(line, first)) return nullptr;
    return first;
}

inline bool IsWildcard(Element e) {
    return e.ch == '.' && !e.escaped;
}

uint8_t* Unanchored(uint8_t* line, uint8_t* lineend, const Pattern& pat, bool words) {
    const size_t n = pat.n;
    const size_t cells = static_cast<size_t>(lineend - line) / 2;
    if (n > cells) return nullptr;
    // Candidates for the first cell lie where the whole pattern still fits.
    uint8_t* const candidatesend = line + 2 * (cells - n + 1);
    auto accept = [&](uint8_t* s) {
        if (words && !StartsWord(line, s)) return false;
        const uint8_t* after = MatchFrom(s, lineend, pat.begin, pat);
        return after != nullptr && (!words || EndsWord(after, lineend));
    };

    // The scan looks for the first element that is not a dot (the key), and for the element
    // after it when that is no dot either; a candidate is then checked in full.
    size_t keyindex = 0;
    const char* p = pat.begin;
    Element key{};
    bool havekey = false;
    while (p < pat.end && !havekey) {
        key = TakeElement(p, pat.end, pat.regular);
        if (IsWildcard(key)) {
            ++keyindex;
        } else {
            havekey = true;
        }
    }
    if (!havekey) {
        for (uint8_t* s = line; s < candidatesend; s += 2) {
            if (accept(s)) return s;
        }
        return nullptr;
    }
    Element second{};
    bool havesecond = false;
    if (p < pat.end) {
        second = TakeElement(p, pat.end, pat.regular);
        havesecond = !IsWildcard(second);
    }
    const uint8_t a1 = pat.fold ? UpperChar(key.ch) : key.ch;
    const uint8_t b1 = pat.fold ? FoldPartner(a1) : a1;
    const uint8_t a2 = pat.fold ? UpperChar(second.ch) : second.ch;
    const uint8_t b2 = pat.fold ? FoldPartner(a2) : a2;
    const uint8_t* from = line + 2 * keyindex;
    const uint8_t* const keyend = candidatesend + 2 * keyindex;
    while (from < keyend) {
        const uint8_t* hit = havesecond ? FindCellPair(from, keyend, a1, b1, a2, b2)
                                        : FindCellChar(from, keyend, a1, b1);
        if (hit == keyend) break;
        uint8_t* s = line + (hit - line) - 2 * keyindex;
        if (accept(s)) return s;
        from = hit + 2;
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
    const bool regular = (mode & SEARCH_REGULAR) != 0;
    const bool words = (mode & SEARCH_WORDS) != 0;
    Pattern pat = Analyse(pattern, regular, (mode & SEARCH_CASE) != 0);
    if (pat.end == nullptr) return nullptr;
    if (!regular) return Unanchored(line, lineend, pat, words);

    // The anchors are single plain elements: an escaped one fails the tests below.
    const size_t plen = static_cast<size_t>(pat.end - pat.begin);
    if (pattern[0] == '^') {
        ++pat.begin;
        --pat.n;
        return StartAnchored(line, lineend, pat, words);
    }
    if (plen == 1 && pattern[0] == '$') return lineend;
    if (plen >= 2 && pattern[plen - 1] == '$' && pattern[plen - 2] != '\\') {
        --pat.end;
        --pat.n;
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
