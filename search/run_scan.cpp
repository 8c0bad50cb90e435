// The scan looks for key cells: cells where the pattern's chosen element (and, for a pair, the
// second one the right number of cells further on) would stand in a match. A line whose cells
// hold no key cell at a place where the pattern would fit cannot match, so the lines between two
// key cells are passed over without the matcher; the line that holds a key cell goes to the
// matcher whole, which decides as it would have on its own.
#include "search/run_scan.h"

#include <algorithm>
#include <cstddef>

#include "search/case_fold.h"
#include "search/cell_scan.h"
#include "search/char_rarity.h"
#include "search/matcher.h"

namespace {

struct Candidate {
    uint32_t index;
    uint8_t a, b;
    uint32_t frequency;
};

// The two rarest elements of the pattern that are not dots (the first of equals wins), in
// pattern order; count says how many there were, up to two.
int RarestTwo(const MatchPlan& plan, Candidate out[2]) {
    int count = 0;
    uint32_t index = 0;
    for (const char* p = plan.begin; p < plan.end; ++index) {
        const PatternElement e = TakeElement(p, plan.end, plan.regular);
        if (IsWildcard(e)) continue;
        Candidate c{index, e.ch, e.ch, 0};
        if (plan.fold) {
            c.a = Upper(e.ch);
            c.b = FoldPartner(c.a);
        }
        c.frequency = CharFrequency(c.a, c.b);
        if (count < 2) {
            out[count++] = c;
        } else if (c.frequency < out[0].frequency || c.frequency < out[1].frequency) {
            // Drop the commoner of the two kept; the order of the rest stays the pattern's.
            if (out[0].frequency > out[1].frequency) out[0] = out[1];
            out[1] = c;
        }
    }
    return count;
}

const uint8_t* Hit(const RunPlan& plan, const uint8_t* lo, const uint8_t* hi, bool backward) {
    if (plan.pair) {
        return backward ? FindLastCellPairApart(lo, hi, plan.a1, plan.b1, plan.a2, plan.b2,
                                                plan.apart, plan.match.scan)
                        : FindCellPairApart(lo, hi, plan.a1, plan.b1, plan.a2, plan.b2, plan.apart,
                                            plan.match.scan);
    }
    return backward ? FindLastCellChar(lo, hi, plan.a1, plan.b1, plan.match.scan)
                    : FindCellChar(lo, hi, plan.a1, plan.b1, plan.match.scan);
}

RunHit LineByLine(const RunPlan& plan, const LineRun& run, uint32_t from, uint32_t to,
                  bool backward) {
    if (plan.match.kind == MatchKind::NEVER) return RunHit{-1, nullptr};
    for (uint32_t n = 0; n < to - from; ++n) {
        const uint32_t k = backward ? to - 1 - n : from + n;
        if (uint8_t* m = FindPlanned(plan.match, run.cells + run.fofs[k], run.zlen[k])) {
            return RunHit{static_cast<int32_t>(k), m};
        }
    }
    return RunHit{-1, nullptr};
}

// The line among [from, to) that holds the byte at offset: the last one that begins at or
// before it.
uint32_t LineAt(const LineRun& run, uint32_t from, uint32_t to, ptrdiff_t offset) {
    const uint16_t* at = std::upper_bound(run.fofs + from, run.fofs + to, offset);
    return static_cast<uint32_t>(at - run.fofs) - 1;
}

// The cells of a match from the rarest element on that is no dot, as far as the pattern goes
// and MAX_SIEVE_RUN allows, without the dots at its end; false when every element is a dot.
// Each anchored scan matches the elements in order as well, so the run holds for them too.
bool SieveRun(const MatchPlan& plan, CellRun* run) {
    uint32_t rarest = 0, index = 0;
    uint32_t least = UINT32_MAX;
    for (const char* p = plan.begin; p < plan.end; ++index) {
        const PatternElement e = TakeElement(p, plan.end, plan.regular);
        if (IsWildcard(e)) continue;
        const uint8_t a = plan.fold ? Upper(e.ch) : e.ch;
        const uint32_t frequency = CharFrequency(a, plan.fold ? FoldPartner(a) : a);
        if (frequency < least) {
            least = frequency;
            rarest = index;
        }
    }
    if (least == UINT32_MAX) return false;
    *run = CellRun{};
    index = 0;
    for (const char* p = plan.begin; p < plan.end && run->n < MAX_SIEVE_RUN; ++index) {
        const PatternElement e = TakeElement(p, plan.end, plan.regular);
        if (index < rarest) continue;
        const int k = run->n++;
        run->any[k] = IsWildcard(e);
        run->a[k] = plan.fold ? Upper(e.ch) : e.ch;
        run->b[k] = plan.fold ? FoldPartner(run->a[k]) : run->a[k];
    }
    while (run->any[run->n - 1]) --run->n;
    return true;
}

}  // namespace

RunPlan PlanRun(const char* pattern, uint8_t mode, CellScan scan) {
    RunPlan plan{};
    plan.match = PlanMatch(pattern, mode, scan);
    const MatchKind kind = plan.match.kind;
    if (kind == MatchKind::UNANCHORED || kind == MatchKind::START ||
        kind == MatchKind::END_ANCHORED) {
        plan.sieving = SieveRun(plan.match, &plan.sieve);
    }
    if (kind != MatchKind::UNANCHORED || !plan.match.havekey) return plan;
    Candidate rare[2]{};
    const int count = RarestTwo(plan.match, rare);
    plan.scan = true;
    plan.pair = count == 2;
    plan.first = rare[0].index;
    plan.a1 = rare[0].a;
    plan.b1 = rare[0].b;
    if (plan.pair) {
        plan.apart = rare[1].index - rare[0].index;
        plan.a2 = rare[1].a;
        plan.b2 = rare[1].b;
    }
    plan.before = plan.first;
    plan.after = static_cast<uint32_t>(plan.match.n) - 1 - plan.first;
    return plan;
}

RunHit FindInRun(const RunPlan& plan, const LineRun& run, uint32_t from, uint32_t to,
                 bool backward) {
    if (from >= to) return RunHit{-1, nullptr};
    if (!plan.scan) return LineByLine(plan, run, from, to, backward);
    // Key cells lie where the whole pattern still fits before the end of the run's last line:
    // that keeps every cell a pair looks at inside the run.
    const ptrdiff_t runend = run.fofs[to - 1] + (run.zlen[to - 1] & ~1u);
    ptrdiff_t hi = runend - 2 * ptrdiff_t{plan.after};
    uint32_t first = from, last = to;  // the lines still to look at
    while (first < last) {
        const ptrdiff_t lo = run.fofs[first] + 2 * ptrdiff_t{plan.before};
        if (lo >= hi) break;
        const uint8_t* end = run.cells + hi;
        const uint8_t* q = Hit(plan, run.cells + lo, end, backward);
        if (q == end) break;
        const uint32_t k = LineAt(run, first, last, q - run.cells);
        if (uint8_t* m = FindPlanned(plan.match, run.cells + run.fofs[k], run.zlen[k])) {
            return RunHit{static_cast<int32_t>(k), m};
        }
        if (backward) {
            // The earlier lines' key cells lie before this line.
            last = k;
            hi = run.fofs[k];
        } else {
            first = k + 1;
        }
    }
    return RunHit{-1, nullptr};
}
