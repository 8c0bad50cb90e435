// Input Status 1 (port 0x3DA) and the beam behind it. The beam only moves forward: with the
// polls of the status port (each poll moves it to the next change of its status), with real
// time as the program touches the machine, and with delays and key waits. As it passes a
// visible line the scan-out draws that line; as it reaches a vertical retrace the frame is done.
#pragma once

#include <cstdint>

namespace pc {

void ResetBeam();
uint64_t BeamDots();

// Status bits of Input Status 1 at a beam position: bit 0 display disabled (horizontal or
// vertical blanking), bit 3 vertical retrace.
uint8_t InputStatusAt(uint64_t dots);
// The next position after dots at which the status changes.
uint64_t NextStatusEdge(uint64_t dots);
// The next start of a vertical retrace strictly after dots.
uint64_t NextRetraceStart(uint64_t dots);
// The start of the vertical retrace of frame number n (counted from 1 since boot).
uint64_t RetraceStartOfFrame(uint64_t n);

// Moves the beam forward to target, drawing the lines it passes and finishing the frames whose
// retrace it reaches.
void AdvanceBeam(uint64_t target);
// On the real clock: brings the beam up to the start of the last retrace that real time has
// reached. Whole frames the program let pass without touching the machine are counted but not
// drawn; the last one is shown.
void CatchUpBeam(uint64_t realdots);

// The port: status at the beam, then the beam moves on to the next edge (sleeping on the real
// clock until a retrace start that real time has not reached). Resets the attribute
// controller's flip-flop.
uint8_t ReadInputStatus1();

}  // namespace pc
