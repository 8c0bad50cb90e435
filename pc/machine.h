// The host's side of the virtual PC: booting it, its settings, its clock, the frames its VGA
// scans out and the keys that reach its keyboard. Displays (front/) and tests use this; the
// viewer never does.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pc {

// ---- Settings ---------------------------------------------------------------------------------

// The machine's own settings. The displays' settings are front/'s; the clock is the display's
// choice (a headless run goes on the virtual clock), made before the machine boots.
struct Settings {
    size_t farheap = 0;         // VEXO_FARHEAP: bytes (k/m suffix); 0: default
    std::string printer;        // VEXO_PRINTER: file or device; empty: spooler
    bool printerutf8 = true;    // VEXO_PRINTER_TEXT: utf8 (LF) or cp437 (CR LF)
    size_t templimit = 0;       // VEXO_TEMPLIMIT: largest copy; 0: half the
                                // free space of the temporary folder
    bool virtualclock = false;  // the virtual clock instead of real time
    double idlelimit = 60;      // virtual seconds a run on the virtual clock waits for keys
};

// Reads the machine's VEXO_* environment variables. Bad values are reported on stderr and end
// the program with exit code 1.
Settings SettingsFromEnvironment();
// Ends the program for a VEXO_* variable of a bad value: the message says what it should be.
[[noreturn]] void RefuseSetting(const char* name, const std::string& value, const char* expected);

// ---- The machine ------------------------------------------------------------------------------

// Boots the machine: memory, BIOS data area, mode 3, the DOS-like screen showing the prompt with
// commandline, the heap of the given capacity. Calling it again resets everything (tests do).
void Boot(const Settings& settings, const std::string& commandline);

// Boots the machine headless if nothing has booted it yet (the first step of a program that
// was not booted, as in a test).
void EnsureBooted();

// Boots with settings, runs program with argc/argv as DOS would and returns its exit code;
// every way out (exit(), fatal signals) shuts the display down first.
int Run(const Settings& settings, int argc, char** argv, int (*program)(int, char**));

// Shuts the display down and gives the terminal back; safe to call more than once and from
// exit handlers. Text the program wrote to stderr while a full-screen display was up is
// written out after it.
void Shutdown();

// The display is gone: the terminal hung up, the window's server went away. What the program
// leaves behind (temporary files, held messages, a page for the spooler) is put right without
// a word to the display, and the program ends at once: after a hang-up as SIGHUP ends it, even
// where SIGHUP is ignored (nohup), else with exit code 1. message, when given, goes to stderr.
[[noreturn]] void EndForLostDisplay(bool hangup, const char* message);

// The rows the display shows (25, or 24 for a terminal of 24 rows); the program asks with
// DisplayRows. Kept across boots: it is the display's, not the machine's.
void SetDisplayRows(int rows);

// ---- Files ------------------------------------------------------------------------------------

// True when st (from fstat or lstat) is a file the program opened for reading through DOS in
// this run, the viewed file: the machine writes none of them (the printer, the screenshots).
bool IsProgramInput(const struct stat& st);

// ---- Time -------------------------------------------------------------------------------------

// The machine's clock in nanoseconds since boot: real time, or the virtual clock of a headless
// run, which only moves when the program waits.
int64_t Now();
// The host's steady clock in nanoseconds, whichever clock the machine runs on: displays time
// their own waits with it.
int64_t MonotonicNs();
// Frames (vertical retraces begun) since boot.
uint64_t FrameCount();
constexpr double kFrameRate = 70.086;  // 25.175 MHz / (800 × 449)
constexpr int kLinesPerFrame = 449;
constexpr int kVisibleLines = 400;

// ---- Frames -----------------------------------------------------------------------------------

constexpr int kFrameWidth = 720, kFrameHeight = 400;  // the picture without its border
constexpr int kTextColumns = 80, kTextRows = 25;      // the cells of mode 3

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};

// One cell of the scan-out as a character display shows it: the character drawn at the cell's
// top scan line and left pixel, its colours the mean over the cell's scan lines.
struct Cell {
    uint8_t ch, attr;
    Rgb fg, bg;
    bool cursor;  // the hardware cursor is shown in this cell now (blink phase included)
    bool operator==(const Cell&) const = default;
};

struct Frame {
    uint64_t number = 0;
    std::vector<Rgb> pixels;  // kFrameWidth × kFrameHeight, row by row
    Rgb border{};             // the overscan colour
    Cell cells[kTextRows][kTextColumns]{};
    uint8_t cursorstart = 0, cursorend = 0;  // shape of the cursor (CRTC 0x0A, 0x0B)
    // The row a display of one row less leaves out: the last row above the split screen (the
    // bottom text row over a status line), or the last row when there is no split.
    int sparerow = kTextRows - 1;
};

// The last complete frame.
const Frame& LastFrame();
// Whether the frames carry their pixels: they do from the boot on. A display that shows only
// the cells may do without; the scan-out then makes only the cells, and Frame::pixels is empty
// (as a frame without its picture). Turned on again, the next complete frame has them.
void SetFramePixels(bool on);
// Called after every complete frame, in the program's thread. Tests record with it. One
// callback at a time: a new one replaces the old, nullptr removes it.
void OnFrame(std::function<void(const Frame&)> callback);

// ---- Keys -------------------------------------------------------------------------------------

// Puts a key into the BIOS keyboard buffer (scan code << 8 | ASCII). Dropped with a beep when
// the buffer is full, as on a PC.
void PushKey(uint16_t key);
// The BIOS keyboard buffer can take one more key.
bool KeyBufferHasRoom();
// The BIOS keyboard buffer holds no key.
bool KeyBufferEmpty();
// The program waits for a key with nothing else to do: it waits in the BIOS key read, or has
// released its time slice. A key handed over now is the next thing it reads, not one that a
// test for waiting keys between the steps of some work (or a loop that throws waiting keys
// away) takes.
bool ProgramAwaitsKey();
// The program waits in the BIOS key read itself, as a prompt does (the viewer's command loop
// only tests for keys): a paste is typed for it now.
bool ProgramWaitsInKeyRead();
// Sets or clears bits of the shift flag byte (Alt held, Scroll Lock toggled ...).
void SetShiftFlags(uint8_t set, uint8_t clear);
// The Print Screen key: raises interrupt 05h at the program's next step.
void PressPrintScreen();

// Runs action (pushing keys, toggling Scroll Lock, pressing Print Screen, checking state) in
// the program's thread when the given frame begins (its vertical retrace). Headless key
// scripts and tests drive the program with it. On the virtual clock a program that waits for a
// key jumps to the next scheduled action; with none left it waits idlelimit virtual seconds and
// then ends with exit code 3 and "vexo: headless: nothing more to do" on stderr.
void ScheduleAt(uint64_t frame, std::function<void()> action);

// ---- Inspection for tests ---------------------------------------------------------------------

struct VgaRegisters {
    uint8_t crtc[25];
    uint8_t attr[21];
    uint8_t dac[256][3];
    bool attrpas;  // palette address source (display on)
};
VgaRegisters Registers();
uint8_t* VideoMemory();  // 32 KiB
bool SpeakerOn();
unsigned SpeakerHz();

}  // namespace pc
