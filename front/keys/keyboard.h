// The host's keyboard as the machine sees it: keys into the BIOS buffer, the lock and Alt flags,
// the Print Screen key. Every display and the key scripts hand their keys over through these, so
// that Alt and Scroll Lock behave the same everywhere.
#pragma once

#include "front/keys/bios_keys.h"
#include "front/keys/host_key.h"
#include "front/keys/wheel.h"

namespace front {

// Puts a key into the BIOS buffer. alt: the Alt key is held with it. A program that reads a key
// looks at the shift flags right after it (Alt+letter in the line editor), so the Alt flag stays
// set until the next key arrives, which clears it unless it is an Alt key too.
void DeliverKey(BiosKey key, bool alt = false);
// Scroll Lock pressed: its flag toggles.
void ToggleScrollLock();
// Print Screen pressed.
void DeliverPrintScreen();
// The mouse wheel turned by notches (see front/wheel.h).
void TurnMouseWheel(WheelTurn turn, int notches = 1);
// A key came from the user: the wheel's steps still waiting are dropped.
void StopMouseWheel();
// Hands the wheel's next step over when the program is ready for it; a display calls this
// whenever it collects input. True when one went.
bool FeedMouseWheel();
// A host key delivered in two steps, for a display that queues keys while the BIOS buffer is
// full: on arrival a key stops the wheel and a notch turns it (the wheel's steps wait in the
// wheel itself), and in its turn a key goes into the buffer, Scroll Lock toggles and Print
// Screen is pressed. A suspend is the display's to serve and passes through both.
void NoteHostKeyArrived(const HostKey& key);
void HandHostKeyOn(const HostKey& key);
// Both steps at once.
void DeliverHostKey(const HostKey& key);
// Forgets the held Alt and the wheel's steps (a new machine was booted).
void ResetKeyboard();

}  // namespace front
