// The machine's side of the attached display: starting it lazily, handing it frames, asking it
// for input and for the speaker, and giving the screen back.
#pragma once

#include <cstdint>

#include "pc/display.h"

namespace pc {

// Whether the attached display shows the boot screen (see Display::showsbootscreen).
bool DisplayShowsBootScreen();
// Boot marks the state the display must not be started for (the boot screen); the first
// change of the picture after it starts the display.
void MarkBootScreen();
// While booting, the machine's own resets change the picture without starting the display.
void SetBooting(bool on);
// The program changed the picture: starts a display that shows the boot screen.
void NotePictureChange();
// At a finished frame: starts the display once the picture differs from the boot screen (for
// a display that does not show the boot screen, once its characters do); notes whether the
// frame is one nobody sees.
void NoteFrame();
// The last frame showed only the boot screen to a display that does not show it: the frames
// that follow need not be waited for until one shows something else.
bool FramesUnseen();

// Hands the last complete frame to the display, if it is started and the frame is seen.
void PresentLastFrame();
// Collects input, waiting at most timeoutns.
void PollDisplayInput(int64_t timeoutns);
// Waits until real time reaches dots, collecting input meanwhile (returns early when some came).
void WaitForInputUntil(uint64_t dots);
// Waits until real time reaches dots in the display's input poll, so that the display goes on
// with its output (a picture on its way to the terminal) and collects keys meanwhile. While
// the frames are unseen, real time is moved on to dots instead.
void SleepWithDisplayUntil(uint64_t dots);
void DisplaySpeaker(unsigned hz);
// The program flushed the keyboard: the display throws away the keys it holds for it.
void DropDisplayTypeAhead();

// Gives the screen back and writes out what the program wrote to stderr meanwhile. Idempotent.
void StopDisplay();
// From a fatal signal handler: only async-signal-safe work.
void EmergencyStopDisplay();
// The display is gone: it is no longer asked for anything, stderr is the real one again and
// what was held back is written out.
void AbandonDisplay();

}  // namespace pc
