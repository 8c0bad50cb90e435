#include "pc/beam.h"

#include <algorithm>

#include "pc/attribute_controller.h"
#include "pc/clock.h"
#include "pc/crtc.h"
#include "pc/display_link.h"
#include "pc/frames.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "pc/scan_out.h"

namespace pc {

namespace {

uint64_t beam = 0;
// Where the beam stands in its frame's sequence of events.
uint64_t frameindex = 0;   // frame (from 0) whose lines the beam is in
int nextline = 0;          // next visible line of that frame to draw
bool retracedone = false;  // that frame's vertical retrace has begun

uint64_t FrameBase(uint64_t dots) {
    return dots - dots % kDotsPerFrame;
}

}  // namespace

void ResetBeam() {
    beam = 0;
    frameindex = 0;
    nextline = 0;
    retracedone = false;
}

uint64_t BeamDots() {
    return beam;
}

uint8_t InputStatusAt(uint64_t dots) {
    uint64_t p = dots % kDotsPerFrame;
    int line = static_cast<int>(p / kDotsPerLine);
    uint64_t x = p % kDotsPerLine;
    uint8_t status = 0;
    if (line >= kVisibleLines || x >= kActiveDots) status |= IS1_DISPLAY_DISABLED;
    if (line >= CrtcRetraceStartLine() && line < CrtcRetraceEndLine())
        status |= IS1_VERTICAL_RETRACE;
    return status;
}

uint64_t NextStatusEdge(uint64_t dots) {
    uint64_t base = FrameBase(dots);
    uint64_t p = dots - base;
    uint64_t line = p / kDotsPerLine;
    uint64_t x = p % kDotsPerLine;
    uint64_t vrs = static_cast<uint64_t>(CrtcRetraceStartLine());
    uint64_t vre = static_cast<uint64_t>(CrtcRetraceEndLine());
    if (line < static_cast<uint64_t>(kVisibleLines)) {
        if (x < kActiveDots) return base + line * kDotsPerLine + kActiveDots;
        if (line + 1 < static_cast<uint64_t>(kVisibleLines))
            return base + (line + 1) * kDotsPerLine;
        return base + vrs * kDotsPerLine;
    }
    if (line < vrs) return base + vrs * kDotsPerLine;
    if (line < vre && vre < static_cast<uint64_t>(kLinesPerFrame)) return base + vre * kDotsPerLine;
    return base + kDotsPerFrame;
}

uint64_t NextRetraceStart(uint64_t dots) {
    uint64_t base = FrameBase(dots);
    uint64_t vrs = base + static_cast<uint64_t>(CrtcRetraceStartLine()) * kDotsPerLine;
    return vrs > dots ? vrs : vrs + kDotsPerFrame;
}

uint64_t RetraceStartOfFrame(uint64_t n) {
    return (n == 0 ? 0 : (n - 1) * kDotsPerFrame) +
           static_cast<uint64_t>(CrtcRetraceStartLine()) * kDotsPerLine;
}

void AdvanceBeam(uint64_t target) {
    // Events run in time order; an event may run program code (a frame callback, a scheduled
    // action) that moves the beam itself, so the position is read afresh every round.
    while (true) {
        uint64_t base = frameindex * kDotsPerFrame;
        if (nextline < kVisibleLines) {
            uint64_t t = base + static_cast<uint64_t>(nextline) * kDotsPerLine;
            // A line is drawn once the beam has moved past its start, so that a write made
            // right at the start of the line still shows on it.
            if (t >= target) break;
            beam = std::max(beam, t);
            DrawScanLine(nextline++);
            continue;
        }
        if (!retracedone) {
            uint64_t t =
                std::max(beam, base + static_cast<uint64_t>(CrtcRetraceStartLine()) * kDotsPerLine);
            if (t > target) break;
            beam = t;
            retracedone = true;
            RetraceBegins(true);
            continue;
        }
        uint64_t t = base + kDotsPerFrame;
        if (t > target) break;
        beam = std::max(beam, t);
        ++frameindex;
        nextline = 0;
        retracedone = false;
    }
    beam = std::max(beam, target);
}

void CatchUpBeam(uint64_t now) {
    // The beam catches up to the start of the last retrace that real time has reached, not
    // beyond: the retrace lasts two lines (64 us), less than a wake-up from sleep may take, and
    // a program polling for it must never miss it. Within a frame the polls carry the beam.
    uint64_t vrsoffset = static_cast<uint64_t>(CrtcRetraceStartLine()) * kDotsPerLine;
    if (now < vrsoffset) return;
    uint64_t last = (now - vrsoffset) / kDotsPerFrame;  // frame of that retrace
    uint64_t target = last * kDotsPerFrame + vrsoffset;
    if (target <= beam) return;
    if (last > frameindex) {
        // Frames before it are dropped: counted (scheduled actions run) but not drawn.
        if (!retracedone) {
            retracedone = true;
            RetraceBegins(false);
        }
        for (uint64_t f = frameindex + 1; f < last; ++f) RetraceBegins(false);
        frameindex = last;
        nextline = 0;
        retracedone = false;
        beam = std::max(beam, last * kDotsPerFrame);
    }
    AdvanceBeam(target);
}

uint8_t ReadInputStatus1() {
    AttrResetFlipFlop();
    uint8_t status = InputStatusAt(beam);
    uint64_t next = NextStatusEdge(beam);
    if (!IsVirtualClock() &&
        next % kDotsPerFrame == static_cast<uint64_t>(CrtcRetraceStartLine()) * kDotsPerLine) {
        SleepWithDisplayUntil(next);
    }
    AdvanceBeam(next);
    return status;
}

}  // namespace pc
