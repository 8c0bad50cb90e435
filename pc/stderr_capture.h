// While a full-screen display hides the terminal, whatever the program writes to stderr goes
// into a memory file and is written out after the terminal is given back.
#pragma once

namespace pc {

void BeginStderrCapture();
// Giving the terminal back takes two steps around the display's stop: fd 2 is the real stderr
// again before the display restores the terminal, and what was held back is written after.
void RestoreStderr();
void WriteOutHeldStderr();
// Async-signal-safe variants for fatal signal handlers.
void RestoreStderrFromSignal();
void WriteOutHeldStderrFromSignal();

}  // namespace pc
