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

// The message that refuses a terminal that is not fit and did not answer as one that is.
std::string TerminalRefusal(const std::string& shortfall);

}  // namespace front
