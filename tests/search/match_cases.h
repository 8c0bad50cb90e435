// The matcher's cases as one table: each a line, a pattern, a mode and the cell where the match
// begins. The matcher's own test checks them, and the scan over runs of lines holds itself
// against the matcher on them.
#pragma once

#include <cstdint>
#include <string>

#include "search/matcher.h"

namespace matchcases {

constexpr uint8_t C = SEARCH_CASE, R = SEARCH_REGULAR, W = SEARCH_WORDS;
constexpr int NONE = -1;

struct MatchCase {
    const char* name;
    std::string line;
    std::string pattern;
    uint8_t mode;
    int expected;  // first cell of the match, NONE for no match
    int len = -1;  // bytes handed to the matcher; -1: the whole line
};

inline const MatchCase kMatchCases[] = {
    // Whole words: space, tab and the line's ends separate, punctuation does not.
    {"word in the middle", "a foo b", "foo", W, 2},
    {"word at the start", "foo bar", "foo", W, 0},
    {"word at the end", "bar foo", "foo", W, 4},
    {"word before a comma", "foo,", "foo", W, NONE},
    {"word in parentheses", "(foo)", "foo", W, NONE},
    {"word as a prefix", "foobar", "foo", W, NONE},
    {"word after tab", "x\tfoo\ty", "foo", W, 2},
    {"tab marker is a word character",
     "\x1A"
     "foo",
     "foo", W, NONE},
    {"later whole occurrence", "foobar foo", "foo", W, 7},
    {"whole word the whole line", "foo", "foo", W, 0},
    {"without words a prefix matches", "foobar", "foo", 0, 0},
    // Candidates that fail move on by one cell.
    {"overlapping start", "aab", "ab", 0, 1},
    {"repeated first letter", "ffoo", "foo", 0, 1},
    {"pattern longer than line", "fo", "foo", 0, NONE},
    {"pattern fills the line", "foo", "foo", 0, 0},
    {"match ends at the last cell", "xxfoo", "foo", 0, 2},
    // The dot.
    {"dot plain", "abc", "a.c", 0, 0},
    {"dot matches space", "a c", "a.c", 0, 0},
    {"dot matches tab", "a\tc", "a.c", R | C | W, 0},
    {"dot regular", "abc", "a.c", R, 0},
    {"dot first", "xyz", ".yz", 0, 0},
    {"only dots", "xy", "..", 0, 0},
    {"dots longer than line", "xy", "...", 0, NONE},
    {"escaped dot is literal", "abc a.c", "a\\.c", R, 4},
    {"escaped dot not found", "abc", "a\\.c", R, NONE},
    {"backslash plain outside regular", "a\\bc", "a\\.c", 0, 0},
    // Case folding over code page 437.
    {"fold e finds E", "xEy", "e", C, 1},
    {"fold E finds e", "xey", "E", C, 1},
    {"no fold e misses E", "xEy", "e", 0, NONE},
    {"fold umlauts", "\x84rger", "\x8ERGER", C, 0},
    {"fold umlauts lower pattern", "\x8ERGER", "\x84rger", C, 0},
    {"fold a-circumflex only itself", "A\x83", "\x83", C, 1},
    {"fold leaves other accents", "\x83", "A", C, NONE},
    {"either case bit folds, 1", "E", "e", 1, 0},
    {"either case bit folds, 2", "E", "e", 2, 0},
    {"fold c-cedilla", "\x80", "\x87", C, 0},
    {"fold n-tilde", "\xA5", "\xA4", C, 0},
    {"fold no lower from upper", "a", "A", 0, NONE},
    // Start anchor.
    {"caret alone", "hello", "^", R, 0},
    {"caret text", "hello", "^he", R, 0},
    {"caret text elsewhere", "ahello", "^he", R, NONE},
    {"caret with dollar literal", "abc$x", "^abc$", R, 0},
    {"caret with dollar needs dollar", "abc", "^abc$", R, NONE},
    {"caret longer than line", "ab", "^abc", R, NONE},
    {"caret whole word ends at space", "foo bar", "^foo", R | W, 0},
    {"caret whole word prefix", "foobar", "^foo", R | W, NONE},
    {"caret whole word whole line", "foo", "^foo", R | W, 0},
    {"caret plain outside regular", "a^b", "^b", 0, 1},
    {"escaped caret literal", "a^b", "\\^b", R, 1},
    {"caret fold", "HELLO", "^hel", R | C, 0},
    // End anchor.
    {"dollar alone", "hello", "$", R, 5},
    {"dollar alone odd length", "hello", "$", R, 2, 5},
    {"dollar alone ignores words", "hello", "$", R | W, 5},
    {"ends with", "abcxyz", "xyz$", R, 3},
    {"ends with not at end", "xyzabc", "xyz$", R, NONE},
    {"ends with whole word", "ab xyz", "xyz$", R | W, 3},
    {"ends with not whole word", "abxyz", "xyz$", R | W, NONE},
    {"ends with whole line", "xyz", "xyz$", R | W, 0},
    {"ends with longer than line", "yz", "xyz$", R, NONE},
    {"ends with dot", "abc", "b.$", R, 1},
    {"ends with escaped dot", "ab.", "b\\.$", R, 1},
    {"ends with escaped dot misses", "abc", "b\\.$", R, NONE},
    // The escape is read forwards: a backslash pair is one literal backslash and the dot after
    // it stays a wildcard.
    {"ends with escaped backslash then dot", "a\\x", "\\\\.$", R, 1},
    {"escaped dollar unanchored", "axyz$b", "xyz\\$", R, 1},
    {"escaped dollar needs dollar", "axyzb", "xyz\\$", R, NONE},
    {"dollar plain outside regular", "xyz$", "xyz$", 0, 0},
    {"dollar plain outside regular misses", "xyz", "xyz$", 0, NONE},
    {"dollar in the middle", "a$b", "a$b", R, 0},
    {"escaped backslash literal", "a\\b", "a\\\\b", R, 0},
    // Malformed patterns match nothing.
    {"lone backslash", "a\\b", "\\", R, NONE},
    {"trailing backslash", "ab\\", "ab\\", R, NONE},
    {"trailing backslash anchored", "ab\\", "^ab\\", R, NONE},
    {"lone backslash plain", "a\\b", "\\", 0, 1},
    {"empty pattern", "abc", "", 0, NONE},
    // Lines too short, odd lengths, a first character of 0.
    {"line of one byte", "a", "a", 0, NONE, 1},
    {"line of zero bytes", "a", "a", 0, NONE, 0},
    {"odd length cut to whole cells", "abcd", "d", 0, NONE, 7},
    {"odd length keeps whole cells", "abcd", "c", 0, 2, 7},
    {"first character 0", std::string("\0abc", 4), "a", 0, NONE},
    {"caret with first character 0", std::string("\0abc", 4), "^", R, NONE},
    {"later character 0 is text", std::string("a\0b", 3), "b", 0, 2},
    {"dot over character 0", std::string("a\0b", 3), "a.b", 0, 0},
};

}  // namespace matchcases
