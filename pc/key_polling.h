// How a key test that finds nothing lets time pass. It never waits: a program that only waits
// for a key says so with ReleaseTimeSlice, and a walk that tests between steps of real work
// (the search, loading the file) runs at full speed. On the real clock the work takes the time
// it takes. On the virtual clock, which moves only when the program waits, a test made again
// with nothing done in between marks a step of such a walk, and passes the time a step takes
// on a current PC: the same for every run, whatever frames are shot or keys scheduled.
#pragma once

#include <cstdint>

namespace pc {

void ResetKeyPolling();
// A key test that found nothing: on the virtual clock, after another one with nothing done in
// between, the time of one step of a walk passes.
void PassEmptyKeyTest();
// Collects display input for a key test; on the real clock only every few tests and at most
// once a millisecond: a walk tests between its steps, a block of the file each, and a system
// call per test would cost more than a step that passes over a block.
void PollInputForKeyTest();

}  // namespace pc
