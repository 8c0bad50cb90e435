// The display of a run without a screen: tests, scripted runs, screenshots for the README.
#include "front/headless/headless.h"

#include <ctime>

#include "front/keys/keyboard.h"
#include "front/script/shots.h"

namespace front {
namespace {

bool realclock = false;

bool Poll(int64_t timeoutns) {
    // No keyboard: keys come from the script, and the wheel's steps as the program takes them.
    // On the virtual clock the machine jumps to the next scheduled key by itself; on the real
    // clock waiting means sleeping.
    if (FeedMouseWheel()) return true;
    if (realclock && timeoutns > 0) {
        timespec ts{static_cast<time_t>(timeoutns / 1'000'000'000),
                    static_cast<long>(timeoutns % 1'000'000'000)};
        nanosleep(&ts, nullptr);
    }
    return false;
}

void Stop() {
    WriteExitShots();
}

}  // namespace

pc::Display HeadlessDisplay(const pc::Settings& settings) {
    realclock = !settings.virtualclock;
    pc::Display d;
    d.name = "headless";
    d.pollinput = Poll;
    d.stop = Stop;
    return d;
}

}  // namespace front
