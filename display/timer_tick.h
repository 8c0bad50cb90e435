// The two interrupt handlers: the timer tick, which pulses a colour and turns the busy spinner,
// and Print Screen, which only raises a request.
#pragma once

#include <cstdint>

// The DAC entry of text colour 6, whose blue the timer pulses.
constexpr uint8_t PULSE_ENTRY = 20;

// What the timer-tick handler keeps from one tick to the next; its values at program start are
// the initialisers.
struct TickState {
    uint8_t tickgate = 1;    // alternates every tick; the animation runs when it finds it set
    uint8_t pulselevel = 0;  // blue of DAC entry 20 at the next animation tick, 0 to 62
    int8_t pulsestep = 2;    // +2 or -2
    uint16_t busyon = 0;     // the spinner turns while set
    uint16_t incoming = 0;   // ... or while this is: input still coming in
    uint8_t spincount = 0;   // spinner phase, 0 to 15
};

extern TickState tick;

void TimerTick();
void PrintScreenHook();
void SetBusy(bool on);
// The spinner turns while the input is still coming in too, whatever SetBusy says.
void SetInputComing(bool on);
