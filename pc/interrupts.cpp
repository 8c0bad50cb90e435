#include "pc/interrupts.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "pc/clock.h"
#include "pc/memory.h"
#include "pc/pc.h"
#include "pc/program_step.h"

namespace pc {

namespace {

__extension__ using Wide = unsigned __int128;

// The PIT divides 1.193182 MHz by 65536: one tick every 65536 / 1193182 s, in dot clocks.
constexpr uint64_t kPitHz = 1'193'182;
constexpr uint64_t kTickNumerator = 65536ull * kDotsPerSecond;  // dots per tick times kPitHz
constexpr unsigned kMaxPendingTicks = 3;

InterruptHandler vectors[256];
bool enabled = true;
bool inhandler = false;
unsigned pendingticks = 0;
bool pendingprintscreen = false;
uint64_t tickscounted = 0;
uint64_t nexttickdots = 0;  // the machine time of the tick after tickscounted

// What the BIOS has on every vector: an IRET.
void BiosStub() {}

void BumpBiosTickCount() {
    uint32_t count;
    std::memcpy(&count, biosdata + kBdaTickCount, sizeof count);
    count = count + 1 >= 0x1800B0 ? 0 : count + 1;  // midnight
    std::memcpy(biosdata + kBdaTickCount, &count, sizeof count);
}

void RunHandler(InterruptHandler handler) {
    // An interrupt enters with IF clear and IRET restores the flags it found.
    bool savedif = enabled;
    inhandler = true;
    enabled = false;
    if (handler) handler();
    enabled = savedif;
    inhandler = false;
}

}  // namespace

void ResetInterrupts() {
    std::fill(std::begin(vectors), std::end(vectors), &BiosStub);
    enabled = true;
    inhandler = false;
    pendingticks = 0;
    pendingprintscreen = false;
    tickscounted = 0;
    nexttickdots = 0;
}

void CollectTicks(uint64_t now) {
    if (now < nexttickdots) return;  // spares the wide division on every step between ticks
    uint64_t due = static_cast<uint64_t>(Wide{now} * kPitHz / kTickNumerator);
    if (due <= tickscounted) return;
    uint64_t fresh = due - tickscounted;
    pendingticks =
        static_cast<unsigned>(std::min<uint64_t>(pendingticks + fresh, kMaxPendingTicks));
    tickscounted = due;
    nexttickdots = NextTickDots();
}

uint64_t NextTickDots() {
    Wide next = Wide{tickscounted + 1} * kTickNumerator;
    return static_cast<uint64_t>((next + kPitHz - 1) / kPitHz);
}

void DeliverPendingInterrupts() {
    if (!enabled || inhandler) return;
    // Only what is pending now: ticks that come while a slow handler runs wait for the next step.
    bool printscreen = pendingprintscreen;
    unsigned ticks = pendingticks;
    pendingprintscreen = false;
    pendingticks = 0;
    if (printscreen) RunHandler(vectors[0x05]);
    while (ticks > 0) {
        if (!enabled) {
            pendingticks = std::min(pendingticks + ticks, kMaxPendingTicks);
            return;
        }
        --ticks;
        BumpBiosTickCount();
        RunHandler(vectors[0x1C]);
    }
}

bool InInterruptHandler() {
    return inhandler;
}

void RaisePrintScreen() {
    pendingprintscreen = true;
}

}  // namespace pc

void disable() {
    pc::enabled = false;
}

void enable() {
    pc::enabled = true;
    pc::ProgramStep();
}

InterruptHandler DosGetVect(uint8_t vector) {
    return pc::vectors[vector];
}

void DosSetVect(uint8_t vector, InterruptHandler handler) {
    pc::vectors[vector] = handler ? handler : &pc::BiosStub;
}

void CallInterruptHandler(InterruptHandler handler) {
    // PUSHF and a far call leave IF as it is; the IRET at the end restores the flags pushed.
    bool savedif = pc::enabled;
    if (handler) handler();
    pc::enabled = savedif;
}
