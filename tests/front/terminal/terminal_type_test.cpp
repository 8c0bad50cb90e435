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

namespace {

// GNU screen by its answer; where it gave none, by its type or its session, and not a tmux
// inside it. Nor another terminal.
TEST(GnuScreen, KnownByItsAnswerElseByItsTypeOrItsSessionAndNotUnderTmux) {
    const struct {
        int kind;
        const char *term, *sty, *tmux;
        bool screen;
    } cases[] = {
        // screen inside tmux, tmux inside screen: the answer tells.
        {83, "screen-256color", "1234.pts-0.host", "/tmp/tmux-0/default,1,0", true},
        {84, "screen-256color", "1234.pts-0.host", "/tmp/tmux-0/default,1,0", false},
        {41, "xterm", nullptr, nullptr, false},
        {1, "screen", nullptr, nullptr, false},
        {-1, "screen", "1234.pts-0.host", nullptr, true},
        {-1, "screen.xterm-256color", nullptr, nullptr, true},
        {-1, "screen-256color", "", "", true},
        {-1, "xterm-256color", "1234.pts-0.host", nullptr, true},  // TERM set by hand in screen
        {-1, "screen-256color", "1234.pts-0.host", "/tmp/tmux-0/default,1,0", false},
        {-1, "tmux-256color", nullptr, "/tmp/tmux-0/default,1,0", false},
        {-1, "xterm-kitty", nullptr, nullptr, false},
        {-1, "xterm", "", "", false},
        {-1, nullptr, nullptr, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + std::string(c.term ? c.term : "(unset)") +
                     " STY=" + (c.sty ? c.sty : "") + " TMUX=" + (c.tmux ? c.tmux : ""));
        EXPECT_EQ(front::IsGnuScreen(c.kind, c.term, c.sty, c.tmux), c.screen);
    }
}

}  // namespace
