#include "pc/key_polling.h"

#include <algorithm>
#include <ctime>
#include <limits>

#include "pc/clock.h"
#include "pc/display_link.h"
#include "pc/program_step.h"

namespace pc {

namespace {

// Empty tests in a row (nothing else done between them) after which the machine lets time pass.
// On the virtual clock every test after the first jumps to the next tick: time there moves only
// when the program waits, and a loop that works between its tests (loading a file, searching)
// is given a tick per step, so that its spinner turns and a key can reach it, as on a slow PC.
constexpr unsigned kVirtualTests = 1;
// On the real clock a test counts only when the program did next to nothing since the last
// one: less than kBusyFactor times the shortest such pause seen, which is what a loop doing
// nothing but ask takes. A walk that does real work between its tests goes on at full speed.
constexpr unsigned kRealTests = 1000;
constexpr int64_t kBusyFactor = 4;
// A chain of empty tests older than this counts every test, whatever the pauses: a safety net
// for an idle loop that the pauses misjudge. Busy loops then still get kRealTests per tick.
constexpr int64_t kChainAgeNs = 2'000'000'000;
constexpr int64_t kInputPollNs = 1'000'000;

struct Chain {
    uint64_t touches = std::numeric_limits<uint64_t>::max();  // program steps at the last test
    unsigned counted = 0;  // tests counted since the chain began or last waited
    int64_t start = 0;     // when the chain began
    int64_t lastreturn = 0;
    bool waited = false;  // the last test let time pass (its pause is a cold one)
};

Chain chain;
int64_t shortestpause = std::numeric_limits<int64_t>::max();
int64_t lastinputpoll = std::numeric_limits<int64_t>::min() / 2;

int64_t MonotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

}  // namespace

void ResetKeyPolling() {
    chain = Chain{};
    lastinputpoll = std::numeric_limits<int64_t>::min() / 2;
}

bool EmptyKeyTestShouldWait() {
    if (InHostCode()) return false;
    uint64_t touches = ProgramTouches();
    int64_t now = IsVirtualClock() ? 0 : MonotonicNs();
    if (touches != chain.touches) {
        // The program did something since its last test: a new chain, and no wait.
        chain = Chain{};
        chain.touches = touches;
        chain.start = now;
        return false;
    }
    bool counts = true;
    if (!IsVirtualClock()) {
        int64_t pause = now - chain.lastreturn;
        if (!chain.waited) shortestpause = std::min(shortestpause, std::max<int64_t>(pause, 1));
        bool old = now - chain.start >= kChainAgeNs;
        counts = old || (!chain.waited && pause < kBusyFactor * shortestpause);
    }
    chain.waited = false;
    if (counts) ++chain.counted;
    if (chain.counted < (IsVirtualClock() ? kVirtualTests : kRealTests)) return false;
    chain.counted = 0;
    chain.waited = true;
    return true;
}

void KeyTestReturns() {
    if (!IsVirtualClock()) chain.lastreturn = MonotonicNs();
}

void PollInputForKeyTest() {
    if (IsVirtualClock()) {
        PollDisplayInput(0);
        return;
    }
    int64_t now = MonotonicNs();
    if (now - lastinputpoll < kInputPollNs) return;
    lastinputpoll = now;
    PollDisplayInput(0);
}

}  // namespace pc
