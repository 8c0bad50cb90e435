// The window's keyboard: SDL's key and text events joined into what a PC keyboard gives. The
// physical key gives the scan code, the desktop's layout the character: a key that may type a
// character waits for its text event (so AltGr and national layouts type what their keycaps
// show, as the PC's KEYB driver would); keys with Ctrl or Alt and keys that type nothing give
// their pair at once. F12 and Scroll Lock toggle Scroll Lock, F11 and Print Screen press Print
// Screen.
#pragma once

#include <SDL2/SDL_keyboard.h>
#include <SDL2/SDL_scancode.h>

#include <optional>
#include <vector>

#include "front/keys/bios_keys.h"
#include "front/keys/host_key.h"

namespace front {

// The PC's scan code (set 1) of the key at an SDL scancode's place; 0 for keys a PC lacks and
// for the modifier keys.
uint8_t PcScanCode(SDL_Scancode scancode);

struct WindowKeyboard {
    bool pending = false;               // a key went down that may still type a character
    std::optional<BiosKey> pendingkey;  // what it gives if it types none
    bool pendingalt = false;
    uint8_t pendingscan = 0;
    bool suppresstext = false;  // the last key was a Ctrl or Alt combination
};

void WindowKeyDown(WindowKeyboard* kb, SDL_Scancode scancode, uint16_t mod,
                   std::vector<HostKey>* out);
void WindowTextInput(WindowKeyboard* kb, const char* utf8, std::vector<HostKey>* out);
// After a batch of events: a waiting key that typed nothing gives its own pair.
void WindowEventsDone(WindowKeyboard* kb, std::vector<HostKey>* out);

}  // namespace front
