// What the search keeps for the whole run: its options, the last match and the current text.
#pragma once

#include <cstdint>

constexpr uint8_t FoundAttr = 0x63;    // the cells of the match just found
constexpr uint8_t VisitedAttr = 0x53;  // the cells of the match found before it

enum SearchStrategy : uint8_t {
    STRATEGY_GLOBAL_FORWARD = 0,
    STRATEGY_GLOBAL_BACKWARD = 1,
    STRATEGY_FORWARD = 2,
    STRATEGY_BACKWARD = 3,
};

// Case, words and regular hold the very bits of the matcher's mode byte.
struct SearchOptionSet {
    uint8_t casefold;  // 0 (case matters) or SEARCH_CASE
    uint8_t words;     // 0 or SEARCH_WORDS
    uint8_t regular;   // 0 or SEARCH_REGULAR
    uint8_t animate;   // 0 or 1
    uint8_t strategy;  // SearchStrategy
};

struct MatchPlace {
    int32_t line;     // -1 while nothing has been found
    uint16_t column;  // cell index of the match's first cell: a line has up to 16383 cells
    uint16_t length;  // cells coloured
};

extern SearchOptionSet SearchOptions;
extern MatchPlace LastMatch;
extern char* SearchPattern;  // from the line editor (far heap), or null

// The state the program starts in: options as at start-up, no match, no text.
void ResetSearchState();

// The matcher's mode byte for the current options.
inline uint8_t SearchMode() {
    return static_cast<uint8_t>(SearchOptions.casefold | SearchOptions.words |
                                SearchOptions.regular);
}
