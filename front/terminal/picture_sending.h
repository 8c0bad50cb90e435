// The frames as pictures on a terminal that shows them: each sent when the pacing allows,
// laid out anew when the terminal changes size, and the terminal's own colour registers given
// back at the end.
#pragma once

#include "front/terminal/terminal_state.h"

namespace front {

// Sends the newest frame's picture if the pacing allows it now.
void SendPictureIfDue(Terminal* term);
// The picture laid out anew for the terminal's size, and sent when the pacing allows. After a
// stop (resumed) what was on its way was cut off by the restore; otherwise it is let finish.
void RedrawPicture(Terminal* term, bool resumed);
// After the terminal changed size: where a sixel terminal draws its pictures (its text area)
// has changed with it, so it is asked again, and until it answers the pty's size stands.
void AskSixelAreaAgain(Terminal* term);

}  // namespace front
