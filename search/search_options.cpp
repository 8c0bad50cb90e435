// The options line of the search panel and the Alt+letter keys that change it.
#include "search/search_options.h"

#include "display/console.h"
#include "search/matcher.h"
#include "search/search_command.h"
#include "search/search_state.h"

namespace {

constexpr uint8_t KEY_COLOUR = 6, LABEL_COLOUR = 1, VALUE_COLOUR = 9;

// Each text is padded so that the line is always 80 characters long.
constexpr const char* kStrategyText[4] = {"global forward ", "global backward", "forward        ",
                                          "backward       "};

const char* YesNo(bool yes) {
    return yes ? "yes" : "no ";
}

void Option(const char* key, const char* label, const char* value) {
    textcolor(KEY_COLOUR);
    cprintf("%s", key);
    textcolor(LABEL_COLOUR);
    cprintf("%s", label);
    textcolor(VALUE_COLOUR);
    cprintf("%s", value);
}

}  // namespace

char DrawSearchOptions() {
    const int x = wherex(), y = wherey();
    gotoxy(1, 5);
    // "Case: yes" means that case matters, which is the option's 0.
    Option("c", "ase: ", YesNo(SearchOptions.casefold == 0));
    Option("  w", "hole words: ", YesNo(SearchOptions.words != 0));
    Option("  r", "egular: ", YesNo(SearchOptions.regular != 0));
    Option(" s", "trategy: ", kStrategyText[SearchOptions.strategy & 3]);
    Option(" a", "nimate: ", YesNo(SearchOptions.animate != 0));
    textcolor(KEY_COLOUR);
    gotoxy(x, y);
    return 0;
}

char ToggleSearchOption(char letter) {
    switch (letter) {
        case 'c':
        case 'C':
            SearchOptions.casefold = SearchOptions.casefold ? 0 : SEARCH_CASE;
            break;
        case 'w':
        case 'W':
            SearchOptions.words = SearchOptions.words ? 0 : SEARCH_WORDS;
            break;
        case 'r':
        case 'R':
            SearchOptions.regular = SearchOptions.regular ? 0 : SEARCH_REGULAR;
            break;
        case 'a':
        case 'A':
            SearchOptions.animate = SearchOptions.animate ? 0 : 1;
            break;
        case 's':
        case 'S':
            SearchOptions.strategy = static_cast<uint8_t>((SearchOptions.strategy + 1) % 4);
            break;
        default:
            break;
    }
    return DrawSearchOptions();
}
