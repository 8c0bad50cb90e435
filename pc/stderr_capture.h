// While a full-screen display hides the terminal, whatever the program writes to stderr goes
// into a memory file and is written out after the terminal is given back.
#pragma once

namespace pc {

void BeginStderrCapture();
void EndStderrCapture();
// Async-signal-safe variant for fatal signal handlers.
void EndStderrCaptureFromSignal();

}  // namespace pc
