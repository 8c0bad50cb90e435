#include "pc/waiting.h"

#include <algorithm>

#include "pc/beam.h"
#include "pc/clock.h"
#include "pc/display_link.h"
#include "pc/interrupts.h"
#include "pc/machine.h"
#include "pc/program_step.h"
#include "pc/scan_out.h"
#include "pc/schedule.h"
#include "pc/speaker.h"

namespace pc {

namespace {

// The retrace at which the cursor or blink phase next flips (every 16 frames).
uint64_t NextPhaseFlip() {
    uint64_t n = (FrameCount() / 16 + 1) * 16;
    return RetraceStartOfFrame(n);
}

void WaitVirtual() {
    uint64_t now = BeamDots();
    uint64_t target = NextTickDots();
    if (auto frame = NextScheduledFrame()) {
        uint64_t at = *frame > FrameCount() ? RetraceStartOfFrame(*frame) : NextRetraceStart(now);
        target = std::min(target, at);
    }
    if (uint64_t beepend = BeepEndDots(); beepend > now) target = std::min(target, beepend);
    AdvanceBeam(std::max(target, now));
    PollDisplayInput(0);
    ProgramStep(false);
}

void WaitReal() {
    uint64_t now = RealDots();
    uint64_t from = std::max(now, BeamDots());
    uint64_t target = NextTickDots();
    if (FrameWouldChange()) {
        target = std::min(target, NextRetraceStart(from));
    } else {
        target = std::min(target, NextPhaseFlip());
    }
    if (uint64_t beepend = BeepEndDots(); beepend > now) target = std::min(target, beepend);
    if (target > now) WaitForInputUntil(target);
    ProgramStep(false);
}

}  // namespace

void WaitForSomething() {
    if (IsVirtualClock())
        WaitVirtual();
    else
        WaitReal();
}

void PassMilliseconds(unsigned ms) {
    if (IsVirtualClock()) {
        uint64_t end = BeamDots() + MsToDots(ms);
        while (BeamDots() < end) {
            AdvanceBeam(std::min(end, std::max(NextTickDots(), BeamDots())));
            ProgramStep(false);
        }
        return;
    }
    uint64_t end = RealDots() + MsToDots(ms);
    while (true) {
        uint64_t now = RealDots();
        if (now >= end) break;
        // Wake for every tick and every frame on the way, so that handlers run on time and the
        // display sees what happens during the delay.
        uint64_t target =
            std::min({end, NextTickDots(), NextRetraceStart(std::max(now, BeamDots()))});
        WaitForInputUntil(std::max(target, now + 1));
        ProgramStep(false);
    }
    ProgramStep(false);
}

}  // namespace pc

void delay(unsigned milliseconds) {
    pc::ProgramStep();
    pc::PassMilliseconds(milliseconds);
}
