// Telling a program that waits for a key by asking over and over (the viewer's command loop)
// from one that asks between steps of real work (the search's walk, loading the file): the
// first must not burn a core, the second must not be slowed down on the real clock.
#pragma once

#include <cstdint>

namespace pc {

void ResetKeyPolling();
// A key test that found nothing: true when the machine should now let time pass (sleep to the
// next tick, or jump there on the virtual clock) before answering.
bool EmptyKeyTestShouldWait();
// The answer to that key test goes back to the program now.
void KeyTestReturns();
// Collects display input for a key test; on the real clock at most once a millisecond, since a
// system call per test would slow a walk that tests once per line.
void PollInputForKeyTest();

}  // namespace pc
