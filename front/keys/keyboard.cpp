/*
 * Turns host key events into BIOS key pushes and shift-flag changes on the virtual machine. Wheel
 * steps end up in DeliverKey just as typed keys do, by way of FeedMouseWheel. The remembered Alt
 * and the wheel live at file scope and outlast a machine, hence ResetKeyboard.
 */
#include "front/keys/keyboard.h"

#include "pc/machine.h"
#include "pc/pc.h"

namespace front {
namespace {

// Set only by DeliverKey, so a plain key clears the Alt flag only after an Alt key raised it here.
bool altheld = false;
Wheel wheel;

// Read afresh from BIOS memory, so ToggleScrollLock follows changes the program made itself.
uint8_t ShiftFlags() {
    return *MK_FP(0x0040, 0x0017);
}

}  // namespace

void DeliverKey(BiosKey key, bool alt) {
    // The flag changes before the push, so the key never waits beside a stale Alt state.
    if (alt) {
        pc::SetShiftFlags(KF_ALT, 0);
    } else if (altheld) {
        pc::SetShiftFlags(0, KF_ALT);
    }
    altheld = alt;
    pc::PushKey(key);
}

void ToggleScrollLock() {
    if (ShiftFlags() & KF_SCROLL) {
        pc::SetShiftFlags(0, KF_SCROLL);
    } else {
        pc::SetShiftFlags(KF_SCROLL, 0);
    }
}

void DeliverPrintScreen() {
    pc::PressPrintScreen();
}

void TurnMouseWheel(WheelTurn turn, int notches) {
    TurnWheel(&wheel, turn, notches);
}

void StopMouseWheel() {
    StopWheel(&wheel);
}

bool FeedMouseWheel() {
    // alt defaults to false, so a wheel step also ends a held Alt.
    return FeedWheel(&wheel, [](BiosKey key) { DeliverKey(key); });
}

void NoteHostKeyArrived(const HostKey& key) {
    if (key.kind == HostKey::Kind::Key) StopMouseWheel();
    if (key.kind == HostKey::Kind::Wheel) TurnMouseWheel(key.turn);
}

void HandHostKeyOn(const HostKey& key) {
    switch (key.kind) {
        case HostKey::Kind::Key:
            DeliverKey(key.key, key.alt);
            break;
        case HostKey::Kind::ScrollLock:
            ToggleScrollLock();
            break;
        case HostKey::Kind::PrintScreen:
            DeliverPrintScreen();
            break;
        case HostKey::Kind::Wheel:
        case HostKey::Kind::Suspend:
            break;
    }
}

void DeliverHostKey(const HostKey& key) {
    NoteHostKeyArrived(key);
    HandHostKeyOn(key);
}

void ResetKeyboard() {
    altheld = false;
    wheel = Wheel{};
}

}  // namespace front
