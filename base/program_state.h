// The program's one global record and the program-wide variables beside it.
#pragma once

#include <cstdint>

#include "base/options.h"
#include "base/resolved_file.h"
#include "pc/pc.h"

struct TFileMem;
struct TView;
struct THistory;

struct ScreenGeometry {
    uint16_t vseg;       // segment of colour text video memory
    uint8_t cols;        // visible columns
    uint8_t rows;        // screen rows, the status row included
    uint8_t vcols;       // virtual line width in cells
    uint16_t scanlines;  // scan lines of the text mode
    uint8_t copperdiv;   // divisor of the copper bar intensity step
    uint8_t cellw;       // character cell width in pixels
    uint8_t cellh;       // character cell height in scan lines
    uint16_t pagesize;   // bytes of one 80 × 25 text page
};

constexpr ScreenGeometry SCREEN_GEOMETRY{0xB800, 80, 25, 160, 400, 2, 9, 16, 4000};

constexpr uint16_t SAVED_SCREEN_BYTES = 0x6000;
constexpr int VIEW_PAGE = 4;

struct ProgramState {
    uint8_t* savedscreen;  // the first 24,576 bytes of text video memory at start-up
    uint8_t savedpal[768];
    uint16_t savedx, savedy;  // console cursor at start-up, 1-based
    uint8_t savedlocks;       // BIOS keyboard flags & 0x70 at start-up
    uint8_t statusheight;     // scan lines of the status area
    ProgramOptions options;
    ResolvedFile file;
    // Several files on the command line: those that resolved, in order (null for one file);
    // file is a copy of the one shown, files[fileindex].
    ResolvedFile* files;
    int filecount;
    int fileindex;
    TFileMem* filemem;
    TView* view;
    THistory* history;
    InterruptHandler oldint05;
    InterruptHandler oldint1c;
    uint16_t coppersize, copperhalf, copperlast;
    uint8_t copperstep;
    ScreenGeometry screen;
    uint8_t pal[768];  // the working palette of the palette operations
    uint8_t dacentry[3];
};

extern ProgramState state;

extern int16_t animspeed;
extern uint16_t vstep;
extern uint16_t hstep;
extern uint8_t statuscol;
extern volatile uint16_t printreq;
extern uint8_t* volatile busycell;
extern uint16_t animup;
extern uint8_t animinit;
extern uint8_t defpal[768];

void InitScrollSteps();
void RestoreLocks(uint8_t flags);
