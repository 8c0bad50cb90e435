#include "pc/key_polling.h"

#include <ctime>
#include <limits>

#include "pc/beam.h"
#include "pc/clock.h"
#include "pc/display_link.h"
#include "pc/machine.h"
#include "pc/program_step.h"

namespace pc {

namespace {

// A step of a walk between two key tests: a block of the file read, parsed and scanned for the
// pattern takes about 12 us on a current PC (bench/search: a gibibyte, 65,536 blocks, in
// 0.8 s); a block whose bytes cannot hold the pattern, only counted, a fraction of that. Every
// step passes the longer time.
constexpr uint64_t kWalkStepDots = 302;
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

void PassEmptyKeyTest() {
    if (!IsVirtualClock() || InHostCode()) return;
    uint64_t touches = ProgramTouches();
    if (touches != lasttouches) {
        // The program did something since its last test: a new run of tests, and no time.
        lasttouches = touches;
        return;
    }
    AdvanceBeam(BeamDots() + kWalkStepDots);
    PollDisplayInput(0);
    ProgramStep(false);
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
