// How a key test that finds nothing lets time pass. On the real clock it never waits: a program
// that only waits for a key says so with ReleaseTimeSlice, and a walk that tests between steps
// of real work (the search, loading the file) runs at full speed. On the virtual clock time
// moves only when the program waits, so a test made again with nothing done in between counts
// as waiting.
#pragma once

#include <cstdint>

namespace pc {

void ResetKeyPolling();
// A key test that found nothing: true when the machine should now let time pass (jump to the
// next tick on the virtual clock) before answering.
bool EmptyKeyTestShouldWait();
// Collects display input for a key test; on the real clock at most once a millisecond, since a
// system call per test would slow a walk that tests once per line.
void PollInputForKeyTest();

}  // namespace pc
