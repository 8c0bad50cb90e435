// The line matcher and its small pattern language: '^' and '$' anchors, backslash escapes and
// the any-character dot, with optional case folding and a whole-word rule. It works on the
// cells in place and never looks past the line it is given.
#include "search/matcher.h"

#include <cstring>

#include "search/case_fold.h"
#include "search/cell_scan.h"

namespace {

inline bool ElementMatches(PatternElement e, uint8_t cellch, bool fold) {
    if (IsWildcard(e)) return true;
    return fold ? Upper(e.ch) == Upper(cellch) : e.ch == cellch;
}

inline bool IsSeparator(uint8_t ch) {
    return ch == ' ' || ch == '\t';
}

// Compares the plan's elements with the cells from cell on; the cell after the last one
// compared, or null on a mismatch or when the line ends first.
const uint8_t* MatchFrom(const uint8_t* cell, const uint8_t* lineend, const MatchPlan& plan) {
    for (const char* p = plan.begin; p < plan.end; cell += 2) {
        if (cell >= lineend) return nullptr;
        if (!ElementMatches(TakeElement(p, plan.end, plan.regular), cell[0], plan.fold)) {
            return nullptr;
        }
    }
    return cell;
}

inline bool StartsWord(const uint8_t* line, const uint8_t* cell) {
    return cell == line || IsSeparator(cell[-2]);
}

inline bool EndsWord(const uint8_t* after, const uint8_t* lineend) {
    return after == lineend || IsSeparator(after[0]);
}

uint8_t* StartAnchored(const MatchPlan& plan, uint8_t* line, const uint8_t* lineend) {
    if (plan.n == 0) return line;
    const uint8_t* after = MatchFrom(line, lineend, plan);
    if (after == nullptr || (plan.words && !EndsWord(after, lineend))) return nullptr;
    return line;
}

uint8_t* EndAnchored(const MatchPlan& plan, uint8_t* line, uint8_t* lineend) {
    if (plan.n > static_cast<size_t>(lineend - line) / 2) return nullptr;
    uint8_t* first = lineend - 2 * plan.n;
    if (MatchFrom(first, lineend, plan) == nullptr) return nullptr;
    if (plan.words && !StartsWord(line, first)) return nullptr;
    return first;
}

inline bool Accept(const MatchPlan& plan, const uint8_t* line, const uint8_t* lineend,
                   const uint8_t* s) {
    if (plan.words && !StartsWord(line, s)) return false;
    const uint8_t* after = MatchFrom(s, lineend, plan);
    return after != nullptr && (!plan.words || EndsWord(after, lineend));
}

uint8_t* Unanchored(const MatchPlan& plan, uint8_t* line, uint8_t* lineend) {
    const size_t cells = static_cast<size_t>(lineend - line) / 2;
    if (plan.n > cells) return nullptr;
    // Candidates for the first cell lie where the whole pattern still fits.
    uint8_t* const candidatesend = line + 2 * (cells - plan.n + 1);
    if (!plan.havekey) {
        for (uint8_t* s = line; s < candidatesend; s += 2) {
            if (Accept(plan, line, lineend, s)) return s;
        }
        return nullptr;
    }
    const size_t keyoffset = 2 * plan.keyindex;
    const uint8_t* from = line + keyoffset;
    const uint8_t* const keyend = candidatesend + keyoffset;
    while (from < keyend) {
        const uint8_t* hit =
            plan.havesecond
                ? FindCellPair(from, keyend, plan.a1, plan.b1, plan.a2, plan.b2, plan.scan)
                : FindCellChar(from, keyend, plan.a1, plan.b1, plan.scan);
        if (hit == keyend) break;
        uint8_t* s = line + (hit - line) - keyoffset;
        if (Accept(plan, line, lineend, s)) return s;
        from = hit + 2;
    }
    return nullptr;
}

void PlanKey(MatchPlan& plan) {
    const char* p = plan.begin;
    PatternElement key{};
    while (p < plan.end && !plan.havekey) {
        key = TakeElement(p, plan.end, plan.regular);
        if (IsWildcard(key)) {
            ++plan.keyindex;
        } else {
            plan.havekey = true;
        }
    }
    if (!plan.havekey) return;
    PatternElement second{};
    if (p < plan.end) {
        second = TakeElement(p, plan.end, plan.regular);
        plan.havesecond = !IsWildcard(second);
    }
    plan.a1 = plan.fold ? Upper(key.ch) : key.ch;
    plan.b1 = plan.fold ? FoldPartner(plan.a1) : plan.a1;
    plan.a2 = plan.fold ? Upper(second.ch) : second.ch;
    plan.b2 = plan.fold ? FoldPartner(plan.a2) : plan.a2;
}

}  // namespace

MatchPlan PlanMatch(const char* pattern, uint8_t mode, CellScan scan) {
    MatchPlan plan{};
    plan.kind = MatchKind::NEVER;
    plan.scan = scan;
    plan.regular = (mode & SEARCH_REGULAR) != 0;
    plan.fold = (mode & SEARCH_CASE) != 0;
    plan.words = (mode & SEARCH_WORDS) != 0;
    if (pattern == nullptr || *pattern == 0) return plan;
    // One pass for the end and the number of elements; in Regular mode a backslash with
    // nothing after it to escape makes the pattern unmatchable.
    const char* p = pattern;
    for (; *p != 0; ++plan.n) {
        if (plan.regular && *p == '\\') {
            if (p[1] == 0) return plan;
            p += 2;
        } else {
            ++p;
        }
    }
    plan.begin = pattern;
    plan.end = p;
    const size_t plen = static_cast<size_t>(p - pattern);
    // The anchors are single plain elements: an escaped one fails the tests below.
    if (!plan.regular) {
        plan.kind = MatchKind::UNANCHORED;
    } else if (pattern[0] == '^') {
        plan.kind = MatchKind::START;
        ++plan.begin;
        --plan.n;
    } else if (plen == 1 && pattern[0] == '$') {
        plan.kind = MatchKind::LINE_END;
    } else if (plen >= 2 && pattern[plen - 1] == '$' && pattern[plen - 2] != '\\') {
        plan.kind = MatchKind::END_ANCHORED;
        --plan.end;
        --plan.n;
    } else {
        plan.kind = MatchKind::UNANCHORED;
    }
    if (plan.kind == MatchKind::UNANCHORED) PlanKey(plan);
    return plan;
}

uint8_t* FindPlanned(const MatchPlan& plan, uint8_t* line, uint32_t len) {
    if (line == nullptr || len <= 1 || line[0] == 0) return nullptr;
    uint8_t* lineend = line + (len & ~1u);
    switch (plan.kind) {
        case MatchKind::NEVER:
            return nullptr;
        case MatchKind::START:
            return StartAnchored(plan, line, lineend);
        case MatchKind::LINE_END:
            return lineend;
        case MatchKind::END_ANCHORED:
            return EndAnchored(plan, line, lineend);
        case MatchKind::UNANCHORED:
            return Unanchored(plan, line, lineend);
    }
    return nullptr;
}

uint8_t* FindInLine(uint8_t* line, uint32_t len, const char* pattern, uint8_t mode, CellScan scan) {
    if (line == nullptr || pattern == nullptr || len <= 1 || line[0] == 0 || *pattern == 0) {
        return nullptr;
    }
    return FindPlanned(PlanMatch(pattern, mode, scan), line, len);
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
