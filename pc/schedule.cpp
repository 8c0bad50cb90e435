#include "pc/schedule.h"

#include <functional>
#include <map>

#include "pc/clock.h"
#include "pc/machine.h"
#include "pc/program_step.h"

namespace pc {

namespace {

// Equal frames keep the order in which they were scheduled.
std::multimap<uint64_t, std::function<void()>> actions;
uint64_t lastactivity = 0;

}  // namespace

void ResetSchedule() {
    actions.clear();
    lastactivity = 0;
}

void ScheduleAt(uint64_t frame, std::function<void()> action) {
    actions.emplace(frame, std::move(action));
}

void RunScheduledActions(uint64_t framecount) {
    while (!actions.empty() && actions.begin()->first <= framecount) {
        auto action = std::move(actions.begin()->second);
        actions.erase(actions.begin());
        {
            HostCode host;
            action();
        }
        NoteActivity();
    }
}

bool HasScheduledActions() {
    return !actions.empty();
}

std::optional<uint64_t> NextScheduledFrame() {
    if (actions.empty()) return std::nullopt;
    return actions.begin()->first;
}

uint64_t LastActivityDots() {
    return lastactivity;
}

void NoteActivity() {
    lastactivity = MachineDots();
}

}  // namespace pc
