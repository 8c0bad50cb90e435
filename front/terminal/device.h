// The terminal device the display opened: writing to it without waiting for ever, its size, its
// raw modes.
#pragma once

#include <termios.h>

#include <cstddef>
#include <utility>

namespace front {

// Writes all of data, waiting a little for a terminal that is slow to take it, never for ever.
// Async-signal-safe.
void WriteAll(int fd, const char* data, size_t size);
// The same for a text. Async-signal-safe.
void WriteText(int fd, const char* text);

void SetNonBlocking(int fd, bool on);

// Keys as they come, from the modes saved: no echo, no signal keys (Ctrl-C is a key of the line
// editor, Ctrl-Z is handled by the decoder), no flow control, CR kept as CR. Output processing
// stays.
void SetRawInput(int fd, const termios& saved);

// The terminal's size in cells; 80 x 25 for a terminal that does not say (it is taken at its
// word that it fits).
std::pair<int, int> TerminalSize(int fd);
// The text area in pixels, as the terminal tells it (0, 0 when it does not).
std::pair<int, int> PixelSize(int fd);

}  // namespace front
