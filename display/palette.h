// The DAC's 256 colours: the working palette, single entries and the fades.
#pragma once

#include <cstdint>

void SetDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
void WriteDac();
void ReadDac();
void FadeIn(const uint8_t* target, int8_t speed);
void FadeOut(int8_t speed);
// The same fades, ended between two steps as soon as stop says so; true when it did. The
// palette stays where the fade had brought it.
// work, where given, runs in the waits for the fade-in's frames (WaitRetraceStartWorking).
bool FadeInUnless(const uint8_t* target, int8_t speed, bool (*stop)(), bool (*work)() = nullptr);
bool FadeOutUnless(int8_t speed, bool (*stop)());
