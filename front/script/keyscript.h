// Key scripts: keys for a run without a keyboard (VEXO_KEYS), each at a frame of the machine.
//
// A script is a list of events separated by blanks, commas or line breaks:
//   @N          the next event comes at frame N (frames since boot, 70 a second)
//   @+N         the next event comes N frames after the one before it
//   NAME        a key by name: Up Down Left Right Home End PgUp PgDn Ins Del Esc Enter Tab
//               Backspace Space F1..F12 Gray-* Gray-/ Gray-+ Gray-- Gray-Enter, or one
//               character (j, *, ?), each with any of the prefixes Shift- Ctrl- Alt-
//               (Ctrl-PgDn, Alt-c, Ctrl-s, Shift-F3)
//   NAME*N      that key N times, one frame apart
//   'text'      the characters of text, one frame apart; UTF-8, typed as their code page 437
//               characters; \' and \\ stand for a quote and a backslash
//   0xHHHH      a raw keyboard buffer word (scan code << 8 | ASCII code)
//   ScrollLock  toggles Scroll Lock
//   PrtSc       presses Print Screen (also PrintScreen)
//   WheelUp WheelDown WheelLeft WheelRight
//               one notch of the mouse wheel (three rows or columns, see front/keys/wheel.h)
//   # ...       a comment up to the end of the line
// An event without @ comes one frame after the one before it (the first at frame 1). An Alt key
// holds the Alt flag until the next event.
// Example: "@70 PgDn @+140 Esc" presses Page Down at frame 70 and Esc at frame 210.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "front/keys/host_key.h"

namespace front {

// A key of the script and the frame at whose start it comes.
struct KeyEvent {
    uint64_t frame = 0;
    HostKey input;
    bool operator==(const KeyEvent&) const = default;
};

// Parses a script. On a fault returns nullopt and a message naming the token and its column.
std::optional<std::vector<KeyEvent>> ParseKeyScript(std::string_view script, std::string* error);

// Schedules the events with the machine (after Boot): each runs when its frame begins.
void ScheduleKeyScript(const std::vector<KeyEvent>& events);

}  // namespace front
