// The mouse wheel, as the displays turn it into keys: a notch scrolls three rows (or, turned
// sideways or with Shift, three columns) smoothly, as the arrow keys do. The steps wait here
// and go into the BIOS keyboard buffer one at a time, each once the one before has been taken
// and the program is ready for the next: the command loop throws away the keys that wait after
// each key it reads, and would otherwise swallow all but one step of a quick turn.
#pragma once

#include <cstdint>

#include "front/keys/bios_keys.h"

namespace front {

enum class WheelTurn { Up, Down, Left, Right };

constexpr int kWheelStepsPerNotch = 3;
// The most steps that wait: a quick turn of five notches goes through whole, and the text
// stops soon after the wheel does.
constexpr int kMostWheelSteps = 5 * kWheelStepsPerNotch;

struct Wheel {
    BiosKey key = 0;          // the arrow key of the way the wheel turned last
    int steps = 0;            // steps still to hand over
    bool given = false;       // the step handed over last is still in the BIOS buffer
    uint64_t takenframe = 0;  // the frame in which it was found taken
};

// The wheel turned by notches; a turn the other way drops the steps still waiting.
void TurnWheel(Wheel* wheel, WheelTurn turn, int notches = 1);
// A key was pressed: the steps still waiting are dropped, as a key stops a smooth scroll.
void StopWheel(Wheel* wheel);
// Hands the next step over when the program is ready for it: the buffer is empty and the
// program waits for a key, or two frames have begun since the step before was taken (a step
// then stops a long scroll or the auto-scroll as an arrow key would). True when one went.
bool FeedWheel(Wheel* wheel, void (*deliver)(BiosKey key));

}  // namespace front
