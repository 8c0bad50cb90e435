// The PC speaker, as the program switches it and as the keyboard's full-buffer beep borrows it.
#pragma once

#include <cstdint>

namespace pc {

void ResetSpeaker();
// Ends a full-buffer beep whose time is up.
void SpeakerStep(uint64_t machinedots);
// The short beep of a PC whose keyboard buffer is full.
void BeepBriefly();
// Machine time at which the running beep ends; 0 when none runs.
uint64_t BeepEndDots();

}  // namespace pc
