// The DAC's 256 colours: the working palette, single entries and the fades.
#pragma once

#include <cstdint>

void SetDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
void WriteDac();
void ReadDac();
// work, where given, runs in the waits for the fade's frames (WaitRetraceStartWorking).
void FadeIn(const uint8_t* target, int8_t speed, bool (*work)() = nullptr);
void FadeOut(int8_t speed);
