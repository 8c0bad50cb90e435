// DOS wildcards over the names of a Linux directory. glob(3) would not do: it keeps case, has
// no notion of an extension, and lets "*.*" miss names without a dot.
#include "cmdline/wildcard_match.h"

#include <cstring>

#include "search/upper_char.h"

namespace {

bool SameLetter(char a, char b) {
    return UpperChar(static_cast<uint8_t>(a)) == UpperChar(static_cast<uint8_t>(b));
}

// One part, name or extension. Greedy with a return to the last '*', so that no pattern can
// take more than length × length steps.
bool PartMatch(const char* p, const char* pend, const char* s, const char* send) {
    const char* star = nullptr;
    const char* mark = nullptr;
    while (s < send) {
        if (p < pend && (*p == '?' || (*p != '*' && SameLetter(*p, *s)))) {
            ++p;
            ++s;
        } else if (p < pend && *p == '*') {
            star = p++;
            mark = s;
        } else if (star != nullptr) {
            p = star + 1;
            s = ++mark;
        } else {
            return false;
        }
    }
    // What is left of the pattern may stand for nothing: '*', and '?' at the end of the part.
    while (p < pend && (*p == '*' || *p == '?')) ++p;
    return p == pend;
}

}  // namespace

bool WildcardMatch(const char* pattern, const char* name) {
    const char* pend = pattern + std::strlen(pattern);
    const char* send = name + std::strlen(name);
    const char* pdot = std::strrchr(pattern, '.');
    const char* sdot = std::strrchr(name, '.');
    const char* pbase = pdot ? pdot : pend;
    const char* sbase = sdot ? sdot : send;
    const char* pext = pdot ? pdot + 1 : pend;
    const char* sext = sdot ? sdot + 1 : send;
    return PartMatch(pattern, pbase, name, sbase) && PartMatch(pext, pend, sext, send);
}
