#include "search/search_state.h"

#include "pc/pc.h"
#include "search/matcher.h"

namespace {
constexpr SearchOptionSet kStartOptions{SEARCH_CASE, 0, 0, 0, STRATEGY_GLOBAL_FORWARD};
}

SearchOptionSet SearchOptions = kStartOptions;
MatchPlace LastMatch{-1, 0, 0};
char* SearchPattern = nullptr;

void ResetSearchState() {
    SearchOptions = kStartOptions;
    LastMatch = MatchPlace{-1, 0, 0};
    farfree(SearchPattern);
    SearchPattern = nullptr;
}
