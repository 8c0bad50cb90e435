// Which terminal types the cell display takes at their word, from the system's terminfo
// entries (ncurses-base has every one named here).
#include "front/terminal/terminal_type.h"

#include <gtest/gtest.h>

namespace {

TEST(TerminalType, FitTypesAndWhatTheOthersLack) {
    struct {
        const char* term;
        const char* shortfall;
    } cases[] = {
        {"xterm-256color", ""},
        {"xterm", ""},
        {"linux", ""},
        {"screen", ""},
        {"dumb", "TERM=dumb cannot move the cursor"},
        {"vt100", "TERM=vt100 shows no colours"},
        {"no-such-terminal-type", "TERM=no-such-terminal-type is not a terminal type known here"},
        {"", "TERM is not set"},
        {nullptr, "TERM is not set"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.term ? c.term : "(unset)");
        EXPECT_EQ(front::TerminalTypeShortfall(c.term), c.shortfall);
    }
    // Asking leaves nothing behind that changes the next answer.
    EXPECT_EQ(front::TerminalTypeShortfall("xterm-256color"), "");
}

}  // namespace
