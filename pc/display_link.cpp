#include "pc/display_link.h"

#include <csignal>
#include <cstring>
#include <vector>

#include "pc/attribute_controller.h"
#include "pc/clock.h"
#include "pc/dac.h"
#include "pc/exit_handling.h"
#include "pc/frames.h"
#include "pc/memory.h"
#include "pc/program_step.h"
#include "pc/scan_out.h"
#include "pc/stderr_capture.h"
#include "pc/vga_version.h"

namespace pc {

namespace {

Display display;
volatile sig_atomic_t started = 0;
bool presented = false;  // the started display has had a frame
bool booting = false;
bool bootmarked = false;
uint64_t bootversion = 0;
std::vector<uint8_t> bootvideo(kVideoBytes);
bool unseen = false;
int displayrows = kTextRows;
// Where the boot screen is the user's own: every frame since it has been black, as the
// screen the display shows first is.
bool darksinceboot = false;

// A frame drawn now is black whatever video memory holds: the colours text mode can show, the
// sixteen that the palette registers lead to and the border, are all black. The DAC's other
// entries never reach the screen (the viewer's palette has warm tones there that a fade-in's
// first step leaves lit).
bool ShowsOnlyBlack() {
    if (!attr.pas) return true;
    constexpr Rgb kBlack{0, 0, 0};
    if (DacColor(AttrBorderDacIndex()) != kBlack) return false;
    for (uint8_t c = 0; c < 16; ++c)
        if (DacColor(AttrDacIndex(c)) != kBlack) return false;
    return true;
}

void RequestDisplayStart() {
    if (started || booting) return;
    started = 1;
    presented = false;
    // From now on every way out must give the screen back.
    InstallExitHandling();
    if (display.start) {
        HostCode host;
        display.start();
    }
    if (display.hidesterminal) BeginStderrCapture();
}

}  // namespace

void SetDisplayRows(int rows) {
    displayrows = rows < kTextRows ? kTextRows - 1 : kTextRows;
}

void AttachDisplay(const Display& d) {
    StopDisplay();  // a new display starts afresh; the old one gives its screen back
    display = d;
}

void SetBooting(bool on) {
    booting = on;
}

bool DisplayShowsBootScreen() {
    return display.showsbootscreen;
}

void MarkBootScreen() {
    bootversion = vgaversion;
    std::memcpy(bootvideo.data(), video, kVideoBytes);
    bootmarked = true;
    unseen = !display.showsbootscreen;
    darksinceboot = !display.showsbootscreen;
}

void NotePictureChange() {
    if (display.showsbootscreen) RequestDisplayStart();
}

void NoteFrame() {
    if (booting || !bootmarked) return;
    if (!display.showsbootscreen) {
        // The boot screen is mode 3 text at the start of video memory.
        unseen = DrawnCellsAre(bootvideo.data());
        if (!unseen) RequestDisplayStart();
        if (!unseen && darksinceboot && !ShowsOnlyBlack()) darksinceboot = false;
        return;
    }
    if (started) return;
    if (vgaversion != bootversion || std::memcmp(bootvideo.data(), video, kVideoBytes) != 0)
        RequestDisplayStart();
}

bool FramesUnseen() {
    return unseen;
}

void PresentLastFrame() {
    // On the real clock a frame like the one before is not handed over again; a headless run
    // sees every frame, since its shots and scripts count them.
    if (!started || !display.present || unseen) return;
    if (presented && !IsVirtualClock() && !LastFrameChanged()) return;
    presented = true;
    {
        HostCode host;
        display.present(LastFrame());
    }
}

void PollDisplayInput(int64_t timeoutns) {
    if (display.pollinput) {
        HostCode host;
        display.pollinput(timeoutns);
    } else if (timeoutns > 0) {
        SleepUntilDots(RealDots() + NsToDots(timeoutns));
    }
}

void WaitForInputUntil(uint64_t dots) {
    while (true) {
        uint64_t now = RealDots();
        if (now >= dots) return;
        if (!display.pollinput) {
            SleepUntilDots(dots);
            return;
        }
        bool arrived;
        {
            HostCode host;
            arrived = display.pollinput(DotsToNs(dots - now) + 1);
        }
        if (arrived) return;
    }
}

void SleepWithDisplayUntil(uint64_t dots) {
    // The wait keeps the frame shown last on the monitor for its time. Nobody needs that when
    // that frame was not shown, nor when the frame that ends at dots (drawn already) shows the
    // boot screen that is the user's own, nor while the frames since that boot screen have
    // all been black (the palette faded out before the viewer's first fade-in): the display
    // shows black from its start, and such a frame changes nothing there. The first frame in
    // colour is shown for its time.
    if (unseen || (!display.showsbootscreen && bootmarked && DrawnCellsAre(bootvideo.data())) ||
        darksinceboot) {
        SkipRealTimeTo(dots);
        return;
    }
    for (uint64_t now = RealDots(); now < dots; now = RealDots()) {
        if (!display.pollinput) {
            SleepUntilDots(dots);
            return;
        }
        HostCode host;
        display.pollinput(DotsToNs(dots - now) + 1);
    }
}

void DropDisplayTypeAhead() {
    if (!display.droptypeahead) return;
    HostCode host;
    display.droptypeahead();
}

void DisplaySpeaker(unsigned hz) {
    if (display.speaker) display.speaker(hz);
}

void StopDisplay() {
    if (!started) return;
    // A display that gives a terminal back shows nothing of the last frame afterwards.
    if (!display.hidesterminal) ShowWhatIsLeft();
    RestoreStderr();
    if (display.speaker) display.speaker(0);
    if (display.stop) display.stop();
    started = 0;
    WriteOutHeldStderr();
}

void EmergencyStopDisplay() {
    if (!started) return;
    RestoreStderrFromSignal();
    if (display.emergencystop) display.emergencystop();
    started = 0;
    WriteOutHeldStderrFromSignal();
}

void AbandonDisplay() {
    display = Display{};
    if (!started) return;
    RestoreStderr();
    started = 0;
    WriteOutHeldStderr();
}

}  // namespace pc

int DisplayRows() {
    return pc::displayrows;
}
