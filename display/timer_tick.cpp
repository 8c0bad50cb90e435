#include "display/timer_tick.h"

#include "base/program_state.h"
#include "pc/pc.h"

TickState tick;

namespace {

constexpr char kSpinner[] = "|/-\\";

// Text colour 6 swings between yellow and near white through the blue of its DAC entry.
void Pulse() {
    outp(VGA_DAC_WRITE_INDEX, PULSE_ENTRY);
    outp(VGA_DAC_DATA, 63);
    outp(VGA_DAC_DATA, 63);
    outp(VGA_DAC_DATA, tick.pulselevel);
    tick.pulselevel = static_cast<uint8_t>((tick.pulselevel + tick.pulsestep) & 63);
    if (tick.pulselevel == 0)
        tick.pulsestep = 2;
    else if (tick.pulselevel == 62)
        tick.pulsestep = -2;
}

void Spin() {
    if (tick.spincount % 4 == 0 && busycell != nullptr)
        *busycell = static_cast<uint8_t>(kSpinner[(tick.spincount & 12) / 4]);
    tick.spincount = static_cast<uint8_t>((tick.spincount + 1) & 15);
}

// The spinner turns for either reason; once neither holds, the busy cell shows its colon again.

void SpinFor(uint16_t& reason, bool on) {
    reason = on ? 1 : 0;
    if (!on && !tick.busyon && !tick.incoming && busycell != nullptr) *busycell = ':';
}

}  // namespace

void TimerTick() {
    if (tick.tickgate == 0) {
        tick.tickgate = 1;
        return;
    }
    tick.tickgate = 0;
    Pulse();
    if (tick.busyon || tick.incoming) Spin();
    // The previous handler hears only every second tick.
    if (state.oldint1c != nullptr) CallInterruptHandler(state.oldint1c);
}

void PrintScreenHook() {
    // A second press before the loop has served the first merges with it.
    if (printreq == 0) printreq = 1;
}

void SetBusy(bool on) {
    SpinFor(tick.busyon, on);
}

void SetInputComing(bool on) {
    SpinFor(tick.incoming, on);
}
