// The VGA's registers as the viewer drives them in 80 × 25 colour text mode.
#pragma once

#include <cstdint>

void SetStartAddress(uint16_t address);
void ShowPage(int page);
void SetPresetRowScan(uint8_t value);
void SetLineCompare(int value);  // 10 bits used; -1 turns the split off
void SetPixelPanning(uint8_t value);
void SetBlink(bool on);
void SetPanningMode(bool on);
void WaitRetraceStart();
void WaitNoRetrace();
void WaitRetrace();
