// The points where the program touches the machine. Between two of the program's own steps the
// machine catches up with real time, and pending interrupts are delivered.
#pragma once

#include <cstdint>

namespace pc {

// Called at every port access, key test and read, retrace wait, delay, speaker switch and
// enable(). busy: the program did something (not merely looked for a key).
void ProgramStep(bool busy = true);
// How many busy steps the program itself (not its handlers or the host) has made.
uint64_t ProgramTouches();
// The step of a key test or a look at the shift flags: cheaper than a full one on the real
// clock, where it looks at the clock only every few calls.
void KeyTestStep();
void ResetProgramSteps();

// Marks code that runs on the machine's behalf (interrupt handlers, scheduled actions, frame
// callbacks): its port accesses are not the program's steps.
struct HostCode {
    HostCode();
    ~HostCode();
    HostCode(const HostCode&) = delete;
    HostCode& operator=(const HostCode&) = delete;
};
bool InHostCode();

}  // namespace pc
