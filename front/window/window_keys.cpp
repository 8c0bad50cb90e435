/*
 * Appends HostKey records to the caller's vector from SDL key-down and text events. A key that
 * gives its pair without waiting is appended straight away; one that may type is parked in the
 * WindowKeyboard passed to each call. The text event then joins its character to the parked scan
 * code, or else the next mapped key or the end of the batch releases the parked pair. Parked keys
 * go out before newer ones, so the order of typing holds.
 */
#include "front/window/window_keys.h"

#include <cstring>
#include <string_view>

#include "front/keys/cp437_text.h"

namespace front {
namespace {

// A waiting key without a pair is dropped here. Clearing both fields makes a second call harmless;
// pendingalt and pendingscan may keep old values, as they are read only while pending is set.
void Flush(WindowKeyboard* kb, std::vector<HostKey>* out) {
    if (kb->pending && kb->pendingkey) {
        out->push_back({.key = *kb->pendingkey, .alt = kb->pendingalt});
    }
    kb->pending = false;
    kb->pendingkey.reset();
}

// Keys that may type a character: those whose plain pair is printable, the keypad (digits with
// Num Lock) and the ISO key beside the left Shift.
bool MayType(uint8_t scan) {
    // PcScanCode gives the separate cursor keys the keypad's codes, so an arrow waits too and
    // leaves through Flush when no text comes.
    if (scan >= 0x47 && scan <= 0x53) return true;
    if (scan == 0x56) return true;
    auto plain = KeyPair(scan);
    if (!plain) return false;
    // The low byte of a pair is its ASCII code: 0x1E61 gives 0x61, a letter, so the key waits;
    // Enter's 0x1C0D gives 0x0D and does not.
    const int ascii = *plain & 0xFF;
    return ascii >= 0x20 && ascii < 0x7F;
}

}  // namespace

uint8_t PcScanCode(SDL_Scancode sc) {
    // SDL numbers letters alphabetically, the PC by their place on the keyboard, so an offset
    // alone cannot convert them.
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) {
        return LetterScanCode(static_cast<char>('a' + (sc - SDL_SCANCODE_A)));
    }
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return static_cast<uint8_t>(0x02 + sc - SDL_SCANCODE_1);
    // The run stops at F10 because the PC's codes for F11 and F12 do not follow on from it.
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10) {
        return static_cast<uint8_t>(scan::kF1 + sc - SDL_SCANCODE_F1);
    }
    switch (sc) {
        case SDL_SCANCODE_0:
            return 0x0B;
        case SDL_SCANCODE_RETURN:
            return scan::kEnter;
        case SDL_SCANCODE_ESCAPE:
            return scan::kEsc;
        case SDL_SCANCODE_BACKSPACE:
            return scan::kBackspace;
        case SDL_SCANCODE_TAB:
            return scan::kTab;
        case SDL_SCANCODE_SPACE:
            return scan::kSpace;
        case SDL_SCANCODE_MINUS:
            return 0x0C;
        case SDL_SCANCODE_EQUALS:
            return 0x0D;
        case SDL_SCANCODE_LEFTBRACKET:
            return 0x1A;
        case SDL_SCANCODE_RIGHTBRACKET:
            return 0x1B;
        case SDL_SCANCODE_BACKSLASH:
        case SDL_SCANCODE_NONUSHASH:
            return 0x2B;
        case SDL_SCANCODE_SEMICOLON:
            return 0x27;
        case SDL_SCANCODE_APOSTROPHE:
            return 0x28;
        case SDL_SCANCODE_GRAVE:
            return 0x29;
        case SDL_SCANCODE_COMMA:
            return 0x33;
        case SDL_SCANCODE_PERIOD:
            return 0x34;
        case SDL_SCANCODE_SLASH:
            return 0x35;
        case SDL_SCANCODE_NONUSBACKSLASH:
            return 0x56;
        case SDL_SCANCODE_F11:
            return scan::kF11;
        case SDL_SCANCODE_F12:
            return scan::kF12;
        case SDL_SCANCODE_INSERT:
            return scan::kIns;
        case SDL_SCANCODE_HOME:
            return scan::kHome;
        case SDL_SCANCODE_PAGEUP:
            return scan::kPgUp;
        case SDL_SCANCODE_DELETE:
            return scan::kDel;
        case SDL_SCANCODE_END:
            return scan::kEnd;
        case SDL_SCANCODE_PAGEDOWN:
            return scan::kPgDn;
        case SDL_SCANCODE_RIGHT:
            return scan::kRight;
        case SDL_SCANCODE_LEFT:
            return scan::kLeft;
        case SDL_SCANCODE_DOWN:
            return scan::kDown;
        case SDL_SCANCODE_UP:
            return scan::kUp;
        // The gray keys: / and Enter share the main block's scan codes in the BIOS's buffer.
        case SDL_SCANCODE_KP_DIVIDE:
            return scan::kSlash;
        case SDL_SCANCODE_KP_MULTIPLY:
            return scan::kGrayStar;
        case SDL_SCANCODE_KP_MINUS:
            return scan::kGrayMinus;
        case SDL_SCANCODE_KP_PLUS:
            return scan::kGrayPlus;
        case SDL_SCANCODE_KP_ENTER:
            return scan::kEnter;
        // Num Lock is not looked at here: with it on, the text event turns the 7 key's 0x47 into
        // 0x4737; without text the cursor pair stands.
        case SDL_SCANCODE_KP_1:
            return scan::kEnd;
        case SDL_SCANCODE_KP_2:
            return scan::kDown;
        case SDL_SCANCODE_KP_3:
            return scan::kPgDn;
        case SDL_SCANCODE_KP_4:
            return scan::kLeft;
        case SDL_SCANCODE_KP_5:
            return scan::kPad5;
        case SDL_SCANCODE_KP_6:
            return scan::kRight;
        case SDL_SCANCODE_KP_7:
            return scan::kHome;
        case SDL_SCANCODE_KP_8:
            return scan::kUp;
        case SDL_SCANCODE_KP_9:
            return scan::kPgUp;
        case SDL_SCANCODE_KP_0:
            return scan::kIns;
        case SDL_SCANCODE_KP_PERIOD:
            return scan::kDel;
        default:
            return 0;
    }
}

void WindowKeyDown(WindowKeyboard* kb, SDL_Scancode sc, uint16_t mod, std::vector<HostKey>* out) {
    if (sc == SDL_SCANCODE_SCROLLLOCK || sc == SDL_SCANCODE_F12) {
        Flush(kb, out);
        out->push_back({.kind = HostKey::Kind::ScrollLock});
        return;
    }
    if (sc == SDL_SCANCODE_PRINTSCREEN || sc == SDL_SCANCODE_F11) {
        Flush(kb, out);
        out->push_back({.kind = HostKey::Kind::PrintScreen});
        return;
    }
    const uint8_t scan = PcScanCode(sc);
    if (scan == 0) return;  // a modifier or a key the PC lacks: a waiting key keeps waiting
    // Two arrow presses in one batch have no text between them; without this the second would
    // overwrite the first.
    Flush(kb, out);
    unsigned mods = kModNone;
    if (mod & KMOD_SHIFT) mods |= kModShift;
    if (mod & KMOD_CTRL) mods |= kModCtrl;
    if (mod & KMOD_ALT) mods |= kModAlt;
    std::optional<BiosKey> pair = KeyPair(scan, mods);
    // The scan code is shared with the main slash, so only the SDL scancode still tells the two
    // apart.
    if (sc == SDL_SCANCODE_KP_DIVIDE && mods == kModNone) pair = kGraySlash;
    // Right Alt alone may be AltGr, which types characters: wait for the text as well.
    const bool combination = (mod & (KMOD_CTRL | KMOD_LALT)) != 0;
    if (!combination && MayType(scan)) {
        kb->pending = true;
        // The pair may be empty; the key can still give a character if text arrives.
        kb->pendingkey = pair;
        kb->pendingalt = (mods & kModAlt) != 0;
        // The gray / types its character with the enhanced keyboard's 0xE0.
        kb->pendingscan = pair == kGraySlash ? static_cast<uint8_t>(kGraySlash >> 8) : scan;
        kb->suppresstext = false;
        return;
    }
    // Stays set until a key that may type goes down, so text arriving after this one is ignored.
    kb->suppresstext = true;
    if (pair) out->push_back({.key = *pair, .alt = (mods & kModAlt) != 0});
}

void WindowTextInput(WindowKeyboard* kb, const char* utf8, std::vector<HostKey>* out) {
    if (kb->suppresstext) return;
    const std::string_view text(utf8, std::strlen(utf8));
    size_t pos = 0;
    bool first = true;
    while (pos < text.size()) {
        auto cp = DecodeUtf8(text, &pos);
        if (!cp) continue;
        auto ch = Cp437FromUnicode(*cp);
        if (!ch || *ch < 0x20) continue;
        // The key that went down gives its scan code to the character it typed.
        if (first && kb->pending) {
            // On a German layout the key at the US Y's place (0x15) types z (0x7A), giving 0x157A.
            out->push_back({.key = static_cast<BiosKey>(kb->pendingscan << 8 | *ch)});
        } else {
            out->push_back({.key = CharacterKey(*ch)});
        }
        first = false;
    }
    // The wait ends even if no character had a code page 437 form; the key then gives nothing, and
    // Flush cannot add its pair after the text.
    kb->pending = false;
    kb->pendingkey.reset();
}

// Call it only after the batch's text events: between a key and its text it would send the pair,
// and the character would follow as a second key.
void WindowEventsDone(WindowKeyboard* kb, std::vector<HostKey>* out) {
    Flush(kb, out);
}

}  // namespace front
