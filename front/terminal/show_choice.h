// Pictures or cells: what the terminal is asked at the start, and what its answers choose.
#pragma once

#include <string>

#include "front/terminal/terminal_state.h"

namespace front {

// Asks the terminal (unless cells are wanted and its type is known to be fit, typefit) and
// chooses pictures or cells; the choice and its reasons go to the terminal log.
void ChooseHowToShow(Terminal* term, bool typefit);
// The picture's layout for the terminal log: "the picture 720 x 400 pixels at ...".
std::string DescribeLayout(const Terminal& term);

}  // namespace front
