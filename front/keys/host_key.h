// A key as a display or a key script has it: what the host's keyboard, mouse wheel or script
// gave, before it reaches the machine. Every source speaks this one type, and front/keys/
// keyboard.h delivers it.
#pragma once

#include "front/keys/bios_keys.h"
#include "front/keys/wheel.h"

namespace front {

struct HostKey {
    // Suspend is the terminal's own (its Ctrl-Z): the terminal display stops the program.
    enum class Kind { Key, ScrollLock, PrintScreen, Wheel, Suspend };
    Kind kind = Kind::Key;
    BiosKey key = 0;                   // Kind::Key
    bool alt = false;                  // the Alt flag is held with the key
    WheelTurn turn = WheelTurn::Down;  // Kind::Wheel: a notch of the mouse wheel
    // A key of a paste (the terminal's bracketed paste): the paste's number, the same for all of
    // its keys; 0 for a key typed. A paste reaches the program whole or not at all.
    unsigned paste = 0;
    bool operator==(const HostKey&) const = default;
};

}  // namespace front
