// The two letter tests of the loose passes: how many of the typed letters a name holds, and
// whether it holds them in nearly the same places.
#include "cmdline/letter_match.h"

#include <cstring>

namespace {

constexpr size_t MAX_COVERED = 256;

}  // namespace

bool IsEmptyText(const char* s) {
    return s == nullptr || *s == '\0';
}

int16_t LetterCoverage(const char* pattern, const char* name) {
    if (IsEmptyText(pattern) || IsEmptyText(name)) return -1;
    const size_t plen = std::strlen(pattern);
    if (plen > MAX_COVERED || std::strlen(name) > MAX_COVERED) return -1;
    unsigned counts[256] = {};
    for (const char* p = pattern; *p; ++p) ++counts[static_cast<unsigned char>(*p)];
    size_t matches = 0;
    for (const char* n = name; *n; ++n) {
        unsigned& c = counts[static_cast<unsigned char>(*n)];
        if (c > 0) {
            --c;
            ++matches;
        }
    }
    return static_cast<int16_t>(matches * 100 / plen);
}

uint16_t NearlyEqual(const char* a, const char* b, int window, int misses) {
    const int alen = static_cast<int>(std::strlen(a));
    const int blen = static_cast<int>(std::strlen(b));
    if (alen != blen) return 0;
    const bool limited = misses != 0;
    for (int i = 0; i < alen; ++i) {
        if (a[i] == b[i]) continue;
        const int from = window == 0 ? 0 : (i - window < 0 ? 0 : i - window);
        const int to = window == 0 ? blen - 1 : (i + window >= blen ? blen - 1 : i + window);
        bool found = false;
        for (int j = from; j <= to && !found; ++j) found = b[j] == a[i];
        if (!found) return 0;
        if (limited) {
            if (misses == 0) return 0;
            --misses;
        }
    }
    return 1;
}
