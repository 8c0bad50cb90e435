// Actions that hosts and tests schedule for the start of a frame's vertical retrace.
#pragma once

#include <cstdint>
#include <optional>

namespace pc {

void ResetSchedule();
void RunScheduledActions(uint64_t framecount);
bool HasScheduledActions();
std::optional<uint64_t> NextScheduledFrame();
// The machine time of the last sign of life from outside (an action run, a key arrived).
uint64_t LastActivityDots();
void NoteActivity();

}  // namespace pc
