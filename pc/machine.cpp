// Booting, running and shutting down the virtual PC.
#include "pc/machine.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "pc/attribute_controller.h"
#include "pc/beam.h"
#include "pc/bios_keyboard.h"
#include "pc/bios_video.h"
#include "pc/boot_screen.h"
#include "pc/clock.h"
#include "pc/crtc.h"
#include "pc/dac.h"
#include "pc/display_link.h"
#include "pc/dos_files.h"
#include "pc/dos_temp_files.h"
#include "pc/exit_handling.h"
#include "pc/far_heap.h"
#include "pc/far_heap_limit.h"
#include "pc/frames.h"
#include "pc/interrupts.h"
#include "pc/memory.h"
#include "pc/pc.h"
#include "pc/printer.h"
#include "pc/program_step.h"
#include "pc/scan_out.h"
#include "pc/schedule.h"
#include "pc/settings.h"
#include "pc/speaker.h"

namespace pc {

namespace {

bool shutdowndone = false;
bool booted = false;

std::string JoinCommandLine(int argc, char** argv) {
    // The program's name as typed at a DOS prompt: without its directory.
    std::string line;
    if (argc > 0 && argv[0]) {
        const char* name = std::strrchr(argv[0], '/');
        line = name ? name + 1 : argv[0];
    }
    for (int i = 1; i < argc; ++i) {
        line += ' ';
        line += argv[i] ? argv[i] : "";
    }
    return line;
}

}  // namespace

void Boot(const Settings& settings, const std::string& commandline) {
    booted = true;
    DosStopCopy();
    SetBooting(true);
    SetCurrentSettings(settings);
    ResetClock(settings.virtualclock);
    ResetMemory();
    ResetBeam();
    ResetFrames();
    ResetScanOut();
    ResetSchedule();
    ResetProgramSteps();
    ResetInterrupts();
    ResetKeyboard();
    ResetSpeaker();
    ResetFarHeap(
        FarHeapWithin(settings.farheap ? settings.farheap : kDefaultFarHeap, CurrentMemoryRoom()));
    ForgetProgramInputs();
    ResetPrinter(settings.printer, settings.printerutf8);
    SetTextMode3(true);
    // Where the boot screen is the user's own terminal, the machine starts from an empty
    // screen: nothing made up is ever shown there, not even by a program that shows the
    // screen it found (the title screen slides away to it).
    if (DisplayShowsBootScreen()) DrawBootScreen(commandline);
    MarkBootScreen();
    SetBooting(false);
    shutdowndone = false;
}

void EnsureBooted() {
    if (booted) return;
    // Code that reaches the machine without booting it (a unit test of some other part, say)
    // finds it as after a headless boot: on the virtual clock, which never sleeps.
    Settings settings;
    settings.virtualclock = true;
    Boot(settings, "");
}

int Run(const Settings& settings, int argc, char** argv, int (*program)(int, char**)) {
    Boot(settings, JoinCommandLine(argc, argv));
    InstallExitHandling();
    int code = program(argc, argv);
    Shutdown();
    return code;
}

void Shutdown() {
    if (shutdowndone) return;
    shutdowndone = true;
    DosStopCopy();
    FlushPrinter();
    StopDisplay();
    RemoveRegisteredTempFiles();
}

void EndForLostDisplay(bool hangup, const char* message) {
    AbandonDisplay();
    if (message) std::fprintf(stderr, "vexo: %s\n", message);
    std::fflush(stderr);
    shutdowndone = true;
    FlushPrinter();
    RemoveRegisteredTempFiles();
    if (hangup) {
        signal(SIGHUP, SIG_DFL);
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGHUP);
        sigprocmask(SIG_UNBLOCK, &set, nullptr);
        raise(SIGHUP);
    }
    // No exit handlers: they would ask the display for what it can no longer give.
    _exit(1);
}

VgaRegisters Registers() {
    VgaRegisters r{};
    std::memcpy(r.crtc, crtc.regs, sizeof r.crtc);
    std::memcpy(r.attr, attr.regs, sizeof r.attr);
    std::memcpy(r.dac, dac.rgb, sizeof r.dac);
    r.attrpas = attr.pas;
    return r;
}

}  // namespace pc
