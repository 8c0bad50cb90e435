#include "front/keys/wheel.h"

#include <algorithm>

#include "pc/machine.h"

namespace front {
namespace {

BiosKey ArrowOf(WheelTurn turn) {
    switch (turn) {
        case WheelTurn::Up:
            return *KeyPair(scan::kUp);
        case WheelTurn::Down:
            return *KeyPair(scan::kDown);
        case WheelTurn::Left:
            return *KeyPair(scan::kLeft);
        case WheelTurn::Right:
            break;
    }
    return *KeyPair(scan::kRight);
}

// The frames a taken step leaves the program before the next one comes, unless it waits for a
// key: the loop that read the step has thrown the waiting keys away long before.
constexpr uint64_t kFramesBetweenSteps = 2;

}  // namespace

void TurnWheel(Wheel* wheel, WheelTurn turn, int notches) {
    const BiosKey key = ArrowOf(turn);
    if (key != wheel->key) wheel->steps = 0;
    wheel->key = key;
    wheel->steps = std::min(wheel->steps + notches * kWheelStepsPerNotch, kMostWheelSteps);
}

void StopWheel(Wheel* wheel) {
    wheel->steps = 0;
}

bool FeedWheel(Wheel* wheel, void (*deliver)(BiosKey key)) {
    if (!pc::KeyBufferEmpty()) return false;
    if (wheel->given) {
        wheel->given = false;
        wheel->takenframe = pc::FrameCount();
    }
    if (wheel->steps == 0) return false;
    if (!pc::ProgramAwaitsKey() && pc::FrameCount() < wheel->takenframe + kFramesBetweenSteps)
        return false;
    --wheel->steps;
    deliver(wheel->key);
    wheel->given = true;
    return true;
}

}  // namespace front
