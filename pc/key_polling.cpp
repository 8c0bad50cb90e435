#include "pc/key_polling.h"

#include <ctime>
#include <limits>

#include "pc/clock.h"
#include "pc/display_link.h"
#include "pc/machine.h"
#include "pc/program_step.h"

namespace pc {

namespace {

// On the virtual clock an empty test with nothing else done since the test before jumps to the
// next tick: a loop that works between its tests (loading a file, searching) is given a tick
// per step, so that its spinner turns and a key can reach it, as on a slow PC, and runs stay
// repeatable.
constexpr int64_t kInputPollNs = 1'000'000;
constexpr unsigned kTestsPerClockRead = 16;
unsigned teststoclock = 0;

uint64_t lasttouches = std::numeric_limits<uint64_t>::max();  // program steps at the last test
int64_t lastinputpoll = std::numeric_limits<int64_t>::min() / 2;

}  // namespace

void ResetKeyPolling() {
    lasttouches = std::numeric_limits<uint64_t>::max();
    lastinputpoll = std::numeric_limits<int64_t>::min() / 2;
}

bool EmptyKeyTestShouldWait() {
    if (!IsVirtualClock() || InHostCode()) return false;
    uint64_t touches = ProgramTouches();
    if (touches != lasttouches) {
        // The program did something since its last test: a new run of tests, and no wait.
        lasttouches = touches;
        return false;
    }
    return true;
}

void PollInputForKeyTest() {
    if (IsVirtualClock()) {
        PollDisplayInput(0);
        return;
    }
    // Even the clock is looked at only every few tests.
    if (++teststoclock < kTestsPerClockRead) return;
    teststoclock = 0;
    int64_t now = MonotonicNs();
    if (now - lastinputpoll < kInputPollNs) return;
    lastinputpoll = now;
    PollDisplayInput(0);
}

}  // namespace pc
