// The machine's clock. Both the beam and the timer count dot clocks of the VGA's 25.175 MHz
// crystal, so that a scan line, a frame and a timer tick are whole or near-whole numbers of them.
#pragma once

#include <cstdint>

namespace pc {

constexpr uint64_t kDotsPerSecond = 25'175'000;
constexpr uint64_t kDotsPerLine = 800;  // 31.78 us
constexpr uint64_t kActiveDots = 640;   // the visible part of a line; the rest is blanking
constexpr uint64_t kDotsPerFrame = kDotsPerLine * 449;

// Starts the clock at zero: real time from now on, or the virtual clock (which is the beam).
void ResetClock(bool virtualclock);
// Inline: it is asked at every key test, millions of times a second in a search.
extern bool virtualclockon;
inline bool IsVirtualClock() {
    return virtualclockon;
}

// Real time since boot.
uint64_t RealDots();
// The machine's time: real time, or the beam's position on the virtual clock.
uint64_t MachineDots();

inline int64_t DotsToNs(uint64_t dots) {
    return static_cast<int64_t>(dots * 40000 / 1007);
}
inline uint64_t NsToDots(int64_t ns) {
    return ns <= 0 ? 0 : static_cast<uint64_t>(ns) * 1007 / 40000;
}
inline uint64_t MsToDots(uint64_t ms) {
    return ms * (kDotsPerSecond / 1000);
}

// Sleeps until real time reaches dots (no-op when it has already).
void SleepUntilDots(uint64_t dots);
// Moves real time on to dots at once, as if the time had passed: frames nobody sees are run
// through without waiting for them.
void SkipRealTimeTo(uint64_t dots);

}  // namespace pc
