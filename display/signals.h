// The two interrupt handlers and the signals the viewer gives: beep, border flash, busy spinner.
#pragma once

#include <cstdint>

void TimerTick();
void PrintScreenHook();
void Beep(int sound);
void Flash(int sound);
void SetBusy(bool on);
