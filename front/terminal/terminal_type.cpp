#include "front/terminal/terminal_type.h"

// terminfo's header defines its capability names as macros; nothing else is included after it.
#include <term.h>

#include <string_view>

namespace front {

std::string TerminalTypeShortfall(const char* term) {
    if (!term || !*term) return "TERM is not set";
    const std::string named = std::string("TERM=") + term;
    TERMINAL* before = cur_term;
    int status = 0;
    if (setupterm(term, -1, &status) != 0) return named + " is not a terminal type known here";
    const char* move = tigetstr(const_cast<char*>("cup"));
    const int shown = tigetnum(const_cast<char*>("colors"));
    del_curterm(cur_term);
    set_curterm(before);
    const bool moves = move != nullptr && move != reinterpret_cast<char*>(-1);
    if (!moves) return named + " cannot move the cursor";
    if (shown < 8) return named + " shows no colours";
    return "";
}

bool IsGnuScreen(int kind, const char* term, const char* sty, const char* tmux) {
    if (kind >= 0) return kind == 83;
    if (tmux && *tmux) return false;
    if (sty && *sty) return true;
    return term && std::string_view(term).substr(0, 6) == "screen";
}

std::string TerminalRefusal(const std::string& shortfall) {
    return "vexo: the terminal display needs a terminal that moves the cursor and shows colours "
           "(xterm and most terminals do); " +
           shortfall +
           ", and the terminal did not answer as one that can. Use such a terminal with TERM set "
           "to its type, or VEXO_DISPLAY=window.\n";
}

}  // namespace front
