// The answers a terminal still owes to the display's questions (the device attributes sent
// after each picture to pace them, the start's questions, a sixel terminal's colour registers)
// are taken in before the terminal is given back, so that none reaches the next program as
// typed text. A terminal answers in order: the status question sent last is answered after
// every question before it. What comes up to that answer is read and dropped, one byte at a
// time, so that nothing after it (what the user types for the next program) is taken.
#pragma once

#include <cstdint>

namespace front {

// Asks the status question on fd (in raw input, without echo) and reads until its answer or
// timeoutns; true when the answer came. Async-signal-safe: the stop and fatal-signal handlers
// give the terminal back with it.
bool SwallowOwedAnswers(int fd, int64_t timeoutns);

}  // namespace front
