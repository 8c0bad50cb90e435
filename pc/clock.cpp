/*
 * Counts real time from a movable boot moment and converts it to dots; on the virtual clock the
 * beam's position is the time instead.
 */
#include "pc/clock.h"

#include <cerrno>
#include <ctime>

#include "pc/beam.h"
#include "pc/machine.h"

namespace {

int64_t bootns = 0;

}  // namespace

namespace pc {

int64_t MonotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

bool virtualclockon = false;

void ResetClock(bool isvirtual) {
    virtualclockon = isvirtual;
    bootns = MonotonicNs();
}

uint64_t RealDots() {
    return NsToDots(MonotonicNs() - bootns);
}

uint64_t MachineDots() {
    return virtualclockon ? BeamDots() : RealDots();
}

void SleepUntilDots(uint64_t dots) {
    // Round up so that real time has surely reached dots when we wake.
    int64_t target = bootns + static_cast<int64_t>((dots * 40000 + 1006) / 1007);
    timespec ts{};
    ts.tv_sec = target / 1'000'000'000;
    ts.tv_nsec = target % 1'000'000'000;
    // The deadline is absolute, so a retry after a signal does not lengthen the sleep.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

void SkipRealTimeTo(uint64_t dots) {
    // Rounded up as in SleepUntilDots: dot 1 needs 40 ns, since 39 ns still converts to dot 0.
    const int64_t target = static_cast<int64_t>((dots * 40000 + 1006) / 1007);
    const int64_t elapsed = MonotonicNs() - bootns;
    // Moving boot back makes more time appear to have passed; time already beyond the target is
    // left alone.
    if (elapsed < target) bootns -= target - elapsed;
}

int64_t Now() {
    return virtualclockon ? DotsToNs(BeamDots()) : MonotonicNs() - bootns;
}

}  // namespace pc
