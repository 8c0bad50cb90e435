#include "pc/frames.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "pc/beam.h"
#include "pc/clock.h"
#include "pc/crtc.h"
#include "pc/display_link.h"
#include "pc/machine.h"
#include "pc/program_step.h"
#include "pc/scan_out.h"
#include "pc/schedule.h"
#include "pc/settings.h"

namespace pc {

namespace {

uint64_t framecount = 0;
std::function<void(const Frame&)> framecallback;

// A headless run ends by itself once nothing can happen any more: no scheduled action and no
// key for the idle limit.
void CheckIdleLimit() {
    if (!IsVirtualClock() || HasScheduledActions()) return;
    double idle = static_cast<double>(BeamDots() - LastActivityDots()) / kDotsPerSecond;
    if (idle < CurrentSettings().idlelimit) return;
    std::fputs("vexo: headless: nothing more to do\n", stderr);
    std::exit(3);
}

}  // namespace

void ResetFrames() {
    framecount = 0;
    framecallback = nullptr;
}

void RetraceBegins(bool shown) {
    ++framecount;
    CrtcLatchStartAddress();
    if (shown) {
        FinishFrame(framecount);
        // The display may start here, and say whether it wants the frame's pixels.
        NoteFrame();
        PresentLastFrame();
        if (framecallback) {
            HostCode host;
            // The callback may replace itself; run a copy so it outlives that.
            auto callback = framecallback;
            callback(LastFrame());
        }
        if (!IsVirtualClock()) PollDisplayInput(0);
    }
    RunScheduledActions(framecount);
    CheckIdleLimit();
}

void ShowWhatIsLeft() {
    if (!FrameWouldChange()) return;
    // The retrace that latches the start address, then every line of the frame after it.
    ++framecount;
    CrtcLatchStartAddress();
    for (int line = 0; line < kVisibleLines; ++line) DrawScanLine(line);
    FinishFrame(framecount);
    PresentLastFrame();
}

uint64_t FrameCount() {
    return framecount;
}

void OnFrame(std::function<void(const Frame&)> callback) {
    framecallback = std::move(callback);
}

}  // namespace pc
