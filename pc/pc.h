// The narrow interface through which the viewer reaches its machine: ports, the interrupt flag,
// memory by segment and offset, the BIOS and DOS services it calls, and the character set
// (pc/cp437.h). Everything behind it is the virtual PC; the viewer sees nothing else of it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pc/cp437.h"  // the machine's character set: what each code looks like in Unicode

// ---- Ports and the interrupt flag -------------------------------------------------------------

uint8_t inp(uint16_t port);
void outp(uint16_t port, uint8_t value);
// One 16-bit output: the low byte goes to port, the high byte to port + 1 (index and data of
// the CRTC in one access).
void outpw(uint16_t port, uint16_t value);
// One string output (REP OUTSB): count bytes to the same port in turn, as one step of the
// program (a palette of 768 bytes in one instruction).
void outsb(uint16_t port, const uint8_t* bytes, size_t count);
void disable();  // CLI: no interrupt handler runs until enable()
void enable();   // STI

// The VGA's ports in colour mode.
constexpr uint16_t VGA_ATTR_WRITE = 0x3C0;  // attribute controller: index and data alternately
constexpr uint16_t VGA_ATTR_READ = 0x3C1;
constexpr uint16_t VGA_DAC_MASK = 0x3C6;
constexpr uint16_t VGA_DAC_READ_INDEX = 0x3C7;  // read: whether the DAC is reading or writing
constexpr uint16_t VGA_DAC_WRITE_INDEX = 0x3C8;
constexpr uint16_t VGA_DAC_DATA = 0x3C9;  // red, green, blue of one entry, then the next
constexpr uint16_t VGA_MISC_READ = 0x3CC;
constexpr uint16_t VGA_CRTC_INDEX = 0x3D4;
constexpr uint16_t VGA_CRTC_DATA = 0x3D5;
constexpr uint16_t VGA_INPUT_STATUS_1 = 0x3DA;  // a read also sets the attribute flip-flop to index
// Bits of Input Status 1.
constexpr uint8_t IS1_DISPLAY_DISABLED = 0x01;  // blanking: between lines or in the border
constexpr uint8_t IS1_VERTICAL_RETRACE = 0x08;

// ---- Idling (INT 2Fh, AX = 1680h) ------------------------------------------------------------

// Releases the rest of the program's time slice, as a DOS program that polls with nothing to do
// tells a multitasker: the machine waits until something can change (a key, a timer tick, a
// frame to show) instead of letting the loop spin. Key tests themselves never wait, so a walk
// that tests for a key between steps of real work runs at full speed.
void ReleaseTimeSlice();

// ---- The display ------------------------------------------------------------------------------

// The screen rows that the display shows: all 25, or 24 on a terminal of 24 rows, which leaves
// out the last row above the split screen (the bottom text row over the status line).
int DisplayRows();

// ---- Memory -----------------------------------------------------------------------------------

// Real-mode address segment:offset. Mapped: text video memory (segment 0xB800, 32 KiB) and the
// BIOS data area (segment 0x0040, 256 bytes). Any other address is a fatal fault of the caller.
uint8_t* MK_FP(uint16_t seg, uint16_t off);

// ---- BIOS keyboard, int 16h -------------------------------------------------------------------

// Function 0: waits for a key and takes it; the result is scan code << 8 | ASCII code. Extended
// keys have ASCII 0 (or 0xE0 for the grey cursor block).
uint16_t BiosReadKey();
// Function 1: true when a key waits; it is not taken. *key receives it when given.
bool BiosKeyAvailable(uint16_t* key = nullptr);
// Function 2: the shift flag byte of 0040:0017.
uint8_t BiosShiftFlags();

// DOS function 0Ch's flush: every key typed ahead is thrown away, those in the BIOS buffer and
// those the keyboard (a terminal's queue, its bytes not read yet) still holds for it.
void DosFlushKeyboard();

// Bits of the shift flag byte at 0040:0017.
constexpr uint8_t KF_RSHIFT = 0x01, KF_LSHIFT = 0x02, KF_CTRL = 0x04, KF_ALT = 0x08,
                  KF_SCROLL = 0x10, KF_NUM = 0x20, KF_CAPS = 0x40, KF_INSERT = 0x80;

// ---- BIOS video, int 10h ----------------------------------------------------------------------

void BiosSetVideoMode(uint8_t mode);                  // function 00h; only mode 3 is known
void BiosSetCursorPos(uint8_t row, uint8_t col);      // function 02h, page 0, 0-based
void BiosGetCursorPos(uint8_t* row, uint8_t* col);    // function 03h, page 0, 0-based
uint16_t BiosGetCursorShape();                        // function 03h: start << 8 | end scan line
void BiosSetCursorShape(uint8_t start, uint8_t end);  // function 01h
void BiosSetBorderColor(uint8_t color);               // function 0Bh, sub-function 0

// ---- BIOS printer, int 17h --------------------------------------------------------------------

// Function 02h: the printer's status byte (0x80 not busy, 0x40 acknowledge, 0x20 out of paper,
// 0x10 selected, 0x08 I/O error, 0x01 time-out).
uint8_t BiosPrinterStatus(int printer);

// ---- Interrupt vectors (DOS functions 25h and 35h) --------------------------------------------

// A handler runs at interrupt time, between two of the program's own steps. The machine calls
// the handler of vector 0x1C on every timer tick (18.2 per second) and that of vector 0x05 when
// Print Screen is pressed. The initial vectors are the BIOS's own, which do nothing visible.
using InterruptHandler = void (*)();
InterruptHandler DosGetVect(uint8_t vector);
void DosSetVect(uint8_t vector, InterruptHandler handler);
// Chains to a previous handler as an interrupt would (pushf, call far).
void CallInterruptHandler(InterruptHandler handler);

// ---- The far heap -----------------------------------------------------------------------------

// A heap of fixed capacity (a setting of the machine). FarCoreLeft is the free memory left.
void* farmalloc(size_t size);
void* farcalloc(size_t count, size_t size);
void* farrealloc(void* block, size_t size);
void farfree(void* block);
size_t farcoreleft();

// ---- The printer stream (DOS device PRN) ------------------------------------------------------

// Sends bytes to the printer as they are, without newline translation. Returns the bytes taken.
size_t PrinterWrite(const void* data, size_t size);

// ---- The PC speaker and delays ----------------------------------------------------------------

void sound(unsigned hz);  // speaker on at this frequency
void nosound();
void delay(unsigned milliseconds);

// ---- DOS files, function 3Dh ----------------------------------------------------------------

// Opens a file read-only, in binary mode. Only a regular file opens: anything else in its place
// (a named pipe, a device, even one put there after the file was looked at) gives -1 with errno
// EINVAL (EISDIR for a folder), and the open never waits for a writer. Programs the machine
// starts (the print spooler) do not inherit the handle. The machine writes none of the files
// opened here: the printer and the screenshots refuse them.
int DosOpenReadOnly(const char* path);

// ---- DOS temporary names ----------------------------------------------------------------------

// Creates a new empty file, exclusively and readable by its owner only, in the system's
// temporary folder, its name beginning with prefix. Returns its descriptor open for writing and
// stores its path in path (size bytes), or returns -1 with errno set.
int DosCreateTempFile(const char* prefix, char* path, size_t size);
// Registers a file to delete on every way out of the program (normal exit, fatal error,
// signals); DosForgetTempFile takes it off again once it is deleted.
void DosRemoveAtExit(const char* path);
void DosForgetTempFile(const char* path);

// ---- Copies beside the program ----------------------------------------------------------------

// A copy runs as a task of the DOS layer beside the program: it takes bytes from a reading
// routine of the program's and writes them into a temporary file that no folder names, so that
// no way out of the program can leave it behind. The program reads the copy while it grows.

// The routine a copy takes its bytes from, called on the copy's own task: fills buf with up to
// size bytes and returns how many, 0 at the end of its input, or -1 with its reason in why
// (whysize bytes, NUL-terminated).
using DosCopySource = long (*)(void* context, uint8_t* buf, size_t size, char* why, size_t whysize);

// For a copy's reading routine: reads from handle, waiting as long as it takes (a pipe that has
// nothing yet, a handle in non-blocking mode). The bytes read, 0 at the end, or -1 with errno
// set; ECANCELED when the copy is being stopped.
long DosCopyRead(int handle, void* buf, size_t size);

enum DosCopyPhase : uint8_t {
    COPY_RUNNING,  // more may come
    COPY_ENDED,    // the source came to its end; the copy is complete
    COPY_LIMIT,    // stopped at the largest size allowed for it
    COPY_NO_ROOM,  // stopped: the file could not take more (a full disk, a size limit)
    COPY_FAILED,   // stopped: the source failed
};

struct DosCopyStatus {
    int64_t bytes;  // in the copy so far
    int64_t limit;  // its largest size
    uint8_t phase;  // DosCopyPhase
    bool held;      // running, but waiting for the program to allow more (DosAllowCopy)
    char why[256];  // for COPY_NO_ROOM and COPY_FAILED, the reason
};

// Starts a copy from source into a new temporary file in the machine's temporary folder.
// Returns a handle open for reading on the copy (the caller's to close), or -1 with errno set
// and the folder's path in folder (foldersize bytes). One copy at a time.
int DosStartCopy(DosCopySource source, void* context, char* folder, size_t foldersize);
// The same, but the copy waits once it holds allowed bytes until DosAllowCopy allows more: the
// program reads input that never ends only as far as it needs.
int DosStartCopyUpTo(DosCopySource source, void* context, char* folder, size_t foldersize,
                     int64_t allowed);
// The copy may hold up to bytes (INT64_MAX: all the source gives, up to its limit), more or
// fewer than allowed before; what it holds already stays.
void DosAllowCopy(int64_t bytes);
void DosGetCopyStatus(DosCopyStatus* status);
// Waits until the copy holds more than bytes or has stopped, at most ms milliseconds of real
// time: for the program's start, which needs something to show.
void DosAwaitCopy(int64_t bytes, unsigned ms);
// Ends the copy's task; the handle stays open.
void DosStopCopy();
