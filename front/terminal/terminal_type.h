// Whether the terminal type ($TERM) is one the cell display can draw on: the terminfo entry
// must say that it moves the cursor and shows colours. A terminal of another type (dumb, or
// one the system does not know) may still answer the display's questions as one that can;
// the display asks it before it refuses.
#pragma once

#include <string>

namespace front {

// Empty when the type is fit; else what is wrong with it, for the refusal ("TERM=dumb cannot
// move the cursor").
std::string TerminalTypeShortfall(const char* term);

// Whether the terminal the display talks to is GNU screen: by its answer (kind, the first of
// its secondary device attributes: 83; -1 when it gave none), else by its TERM (screen,
// screen-256color, screen.xterm-256color ...) or the STY it sets, and not a tmux inside it
// (TMUX), which sets a TERM of the same name. screen holds a lone Esc for as long as mouse reports
// are asked for, and its 4.x shows no direct colour, whatever COLORTERM the shell inherited says.
bool IsGnuScreen(int kind, const char* term, const char* sty, const char* tmux);

// The message that refuses a terminal that is not fit and did not answer as one that is.
std::string TerminalRefusal(const std::string& shortfall);

}  // namespace front
