// The timer tick (IRQ 0 through the BIOS to the user tick 1Ch, 18.2 per second), the Print
// Screen interrupt 05h, the interrupt flag and the vectors.
#pragma once

#include <cstdint>

namespace pc {

void ResetInterrupts();
// Counts the ticks that the machine clock has passed; a program that keeps interrupts off or
// stays away from the machine for long loses all but a few, as the PIC would.
void CollectTicks(uint64_t machinedots);
// Runs the pending handlers, unless interrupts are off or a handler is already running.
void DeliverPendingInterrupts();
bool InInterruptHandler();
// The machine time of the next tick.
uint64_t NextTickDots();
void RaisePrintScreen();

}  // namespace pc
