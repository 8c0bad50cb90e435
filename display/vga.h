// The VGA's registers as the viewer drives them in 80 × 25 colour text mode.
#pragma once

#include <cstdint>

void SetStartAddress(uint16_t address);
void ShowPage(int page);
void SetPresetRowScan(uint8_t value);
void SetLineCompare(int value);  // 10 bits used; -1 turns the split off
void SetPixelPanning(uint8_t value);
// Cells from one display row to the next (even; 80 in mode 3, 160 while viewing).
void SetVirtualWidth(uint8_t cells);
void SetOverscan(uint8_t color);  // the border colour
void SetBlink(bool on);
void SetPanningMode(bool on);
// The viewer's layout: display rows of state.screen.vcols cells, the view's page at the top,
// the status area of one text row (state.statusheight) split off at the bottom, sixteen
// background colours instead of blinking, and the split's lines left unpanned.
// LeaveViewerLayout gives mode 3's back.
void EnterViewerLayout();
void LeaveViewerLayout();
// Slides the split (the line compare) from scan line from to scan line to, step lines at the
// start of each vertical retrace; the last few lines are one step, so the panel lands on to.
void SlideSplit(int from, int to, int step);
void WaitRetraceStart();
// WaitRetraceStart that, until the retrace begins, runs work (true: it did something and may
// have more) between its looks at the beam: work that keeps each run well within a frame
// leaves the frames as they were.
void WaitRetraceStartWorking(bool (*work)());
void WaitNoRetrace();
void WaitRetrace();
