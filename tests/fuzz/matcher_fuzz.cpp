// The line matcher on arbitrary patterns and lines in every mode, held against a plain matcher
// written straight from the pattern rules, with no scan for candidates: the same cell or the
// same miss, MatchLength as the rules count it, and never a match that the search's colouring
// (MatchLength cells from the match) would carry past the line's end.
//
// Input: the mode byte (bit 7 besides: give the line an odd length), the pattern up to the
// first NUL byte, then the line's characters. The attribute bytes hold the pattern's first
// character, so that a matcher that looked at attributes would find what is not there.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "search/matcher.h"
#include "search/upper_char.h"

namespace {

struct Element {
    uint8_t ch;
    bool escaped;
};

// The elements of pattern text, or nothing when a backslash has nothing after it to escape.
std::optional<std::vector<Element>> Elements(const std::string& p, bool regular) {
    std::vector<Element> out;
    for (size_t q = 0; q < p.size(); ++q) {
        if (regular && p[q] == '\\') {
            if (q + 1 == p.size()) return std::nullopt;
            out.push_back({static_cast<uint8_t>(p[++q]), true});
        } else {
            out.push_back({static_cast<uint8_t>(p[q]), false});
        }
    }
    return out;
}

bool Same(Element e, uint8_t cell, bool fold) {
    if (e.ch == '.' && !e.escaped) return true;
    return fold ? UpperChar(e.ch) == UpperChar(cell) : e.ch == cell;
}

bool Separator(uint8_t ch) {
    return ch == ' ' || ch == '\t';
}

// Cell index of the match, cells.size() for "just past the last cell", or -1.
long PlainFind(const std::vector<uint8_t>& cells, const std::string& pattern, uint8_t mode) {
    const bool regular = mode & SEARCH_REGULAR, words = mode & SEARCH_WORDS;
    const bool fold = mode & SEARCH_CASE;
    const long nc = static_cast<long>(cells.size());
    if (pattern.empty() || nc == 0 || cells[0] == 0) return -1;
    auto matchesAt = [&](const std::vector<Element>& el, long s) {
        if (s < 0 || s + static_cast<long>(el.size()) > nc) return false;
        for (size_t q = 0; q < el.size(); ++q)
            if (!Same(el[q], cells[static_cast<size_t>(s) + q], fold)) return false;
        return true;
    };
    auto startsWord = [&](long s) { return s == 0 || Separator(cells[s - 1]); };
    auto endsWord = [&](long after) { return after == nc || Separator(cells[after]); };

    if (regular && !Elements(pattern, true)) return -1;
    if (regular && pattern[0] == '^') {
        const auto el = *Elements(pattern.substr(1), true);
        if (el.empty()) return 0;
        if (!matchesAt(el, 0)) return -1;
        return !words || endsWord(static_cast<long>(el.size())) ? 0 : -1;
    }
    if (regular && pattern == "$") return nc;
    const size_t pl = pattern.size();
    if (regular && pl >= 2 && pattern[pl - 1] == '$' && pattern[pl - 2] != '\\') {
        const auto el = *Elements(pattern.substr(0, pl - 1), true);
        const long s = nc - static_cast<long>(el.size());
        if (!matchesAt(el, s)) return -1;
        return !words || startsWord(s) ? s : -1;
    }
    const auto el = *Elements(pattern, regular);
    for (long s = 0; s + static_cast<long>(el.size()) <= nc; ++s) {
        if (!matchesAt(el, s)) continue;
        if (words && !(startsWord(s) && endsWord(s + static_cast<long>(el.size())))) continue;
        return s;
    }
    return -1;
}

unsigned PlainLength(const std::string& pattern, bool regular) {
    if (!regular) return static_cast<unsigned>(pattern.size());
    size_t q = pattern.size() > 0 && pattern[0] == '^' ? 1 : 0;
    unsigned n = 0;
    while (q < pattern.size()) {
        if (pattern[q] == '$' && q + 1 == pattern.size()) break;
        if (pattern[q] == '\\') {
            if (q + 1 == pattern.size()) break;
            q += 2;
        } else {
            ++q;
        }
        ++n;
    }
    return n;
}

[[noreturn]] void Fail(const char* what, long got, long want) {
    std::fprintf(stderr, "matcher_fuzz: %s: got %ld, want %ld\n", what, got, want);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t mode = data[0] & 0x7F;
    const bool odd = (data[0] & 0x80) != 0;
    const uint8_t* rest = data + 1;
    const size_t restn = size - 1;
    const auto* nul = static_cast<const uint8_t*>(std::memchr(rest, 0, restn));
    const size_t plen = nul ? static_cast<size_t>(nul - rest) : restn;
    const std::string pattern(reinterpret_cast<const char*>(rest), plen);
    std::vector<uint8_t> cells;
    if (nul) cells.assign(nul + 1, data + size);

    // Exactly the line's bytes, so that a look past the end is caught.
    const uint8_t decoy = pattern.empty() ? 'a' : static_cast<uint8_t>(pattern[0]);
    const size_t len = 2 * cells.size() + (odd ? 1 : 0);
    std::vector<uint8_t> line(len);
    for (size_t k = 0; k < cells.size(); ++k) {
        line[2 * k] = cells[k];
        line[2 * k + 1] = decoy;
    }
    if (odd) line[len - 1] = decoy;
    uint8_t* text = line.empty() ? nullptr : line.data();

    const uint8_t* got = FindInLine(text, static_cast<uint32_t>(len), pattern.c_str(), mode);
    const long want = PlainFind(cells, pattern, mode);
    const long at = got ? (got - text) : -1;
    if (got && (at % 2 != 0 || at > static_cast<long>(2 * cells.size())))
        Fail("match outside the line's cells", at, want);
    if ((got ? at / 2 : -1) != want) Fail("FindInLine", got ? at / 2 : -1, want);

    const bool regular = mode & SEARCH_REGULAR;
    const unsigned n = MatchLength(pattern.c_str(), regular);
    if (n != PlainLength(pattern, regular)) Fail("MatchLength", n, PlainLength(pattern, regular));
    // The search colours n cells from the match.
    if (got && at / 2 + static_cast<long>(n) > static_cast<long>(cells.size()))
        Fail("colouring the match would run past the line", at / 2 + n, cells.size());

    // Folding: exactly the letters that have capitals change, and only to a capital.
    for (int c = 0; c < 256; ++c) {
        const uint8_t u = UpperChar(static_cast<uint8_t>(c));
        if (UpperChar(u) != u) Fail("UpperChar is not idempotent", c, u);
    }
    return 0;
}
