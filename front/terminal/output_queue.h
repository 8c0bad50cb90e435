// What the display has written for the terminal and the terminal has not taken yet. The
// terminal's file is non-blocking: a frame goes out as far as the terminal takes it now, and
// the rest waits here for the terminal to take more, so that a slow terminal never holds the
// machine up.
#pragma once

#include <cstddef>
#include <string>

namespace front {

struct OutputQueue {
    std::string bytes;  // what is still to be sent
    size_t sent = 0;    // how much of it went
};

// Sends what the terminal takes now; keeps the rest for later. False while some is left.
bool FlushOutput(int fd, OutputQueue* queue);
// Forgets what is still to be sent (the screen is drawn anew, or the terminal was given back).
void DropOutput(OutputQueue* queue);

}  // namespace front
