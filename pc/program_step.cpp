#include "pc/program_step.h"

#include "pc/beam.h"
#include "pc/clock.h"
#include "pc/interrupts.h"
#include "pc/machine.h"
#include "pc/speaker.h"

namespace pc {

namespace {

uint64_t touches = 0;
constexpr unsigned kQuietLooksPerClockRead = 8;
unsigned quietlooks = 0;
int hostdepth = 0;

}  // namespace

HostCode::HostCode() {
    ++hostdepth;
}
HostCode::~HostCode() {
    --hostdepth;
}
bool InHostCode() {
    return hostdepth > 0 || InInterruptHandler();
}

void ResetProgramSteps() {
    touches = 0;
}

uint64_t ProgramTouches() {
    return touches;
}

void KeyTestStep() {
    // A walk tests for a key between its steps, a block of the file each, hundreds of
    // thousands of times a second: such tests take the real clock only every few calls, which
    // delays a tick by a small part of a frame. (An unbooted machine is booted on the next full
    // step; its empty keyboard answers the same meanwhile.)
    if (!IsVirtualClock() && ++quietlooks < kQuietLooksPerClockRead) return;
    quietlooks = 0;
    ProgramStep(false);
}

void ProgramStep(bool busy) {
    EnsureBooted();
    // One look at the clock serves the whole step.
    uint64_t now = IsVirtualClock() ? BeamDots() : RealDots();
    if (!IsVirtualClock()) CatchUpBeam(now);
    SpeakerStep(now);
    CollectTicks(now);
    DeliverPendingInterrupts();
    if (busy && !InHostCode()) ++touches;
}

}  // namespace pc
