#include "front/terminal_input.h"

#include "front/cp437_text.h"

namespace front {
namespace {

unsigned ModsOf(const TermKeyKey& key) {
    unsigned mods = kModNone;
    if (key.modifiers & TERMKEY_KEYMOD_SHIFT) mods |= kModShift;
    if (key.modifiers & TERMKEY_KEYMOD_CTRL) mods |= kModCtrl;
    if (key.modifiers & TERMKEY_KEYMOD_ALT) mods |= kModAlt;
    return mods;
}

std::optional<TerminalKey> Pair(std::optional<BiosKey> key, unsigned mods) {
    if (!key) return std::nullopt;
    return TerminalKey{.key = *key, .alt = (mods & kModAlt) != 0};
}

std::optional<TerminalKey> Scan(uint8_t scancode, unsigned mods) {
    return Pair(KeyPair(scancode, mods), mods);
}

// The keypad in application mode reports its keys by name; they keep the keypad's scan codes.
std::optional<TerminalKey> Keypad(uint8_t scancode, char ch, unsigned mods) {
    if (mods == kModNone) return TerminalKey{.key = static_cast<BiosKey>(scancode << 8 | ch)};
    return Scan(scancode, mods);
}

std::optional<TerminalKey> FromCharacter(long codepoint, unsigned mods) {
    if (codepoint < 0 || codepoint > 0x10FFFF) return std::nullopt;
    const auto cp = static_cast<char32_t>(codepoint);
    if (mods & (kModAlt | kModCtrl)) {
        // Combinations exist only for the keys of the main block; the character names the key.
        if (cp >= 0x80) return std::nullopt;
        const char ch = static_cast<char>(cp);
        if ((mods & kModCtrl) && !(mods & kModAlt) && (ch == 'z' || ch == 'Z')) {
            return TerminalKey{.kind = TerminalKey::Kind::Suspend};
        }
        // Ctrl-H is what many terminals send for Backspace; the ASCII code is the same.
        if (mods == kModCtrl && (ch == 'h' || ch == 'H')) return Scan(scan::kBackspace, kModNone);
        if ((mods & kModCtrl) && (ch == ' ' || ch == '@')) return Scan(0x03, mods);  // NUL
        if ((mods & kModCtrl) && ch == '^') return Scan(0x07, mods);
        if ((mods & kModCtrl) && ch == '_') return Scan(0x0C, mods);
        auto stroke = StrokeForAscii(ch);
        if (!stroke) return std::nullopt;
        return Scan(stroke->scancode, mods);
    }
    auto ch = Cp437FromUnicode(cp);
    if (!ch) return std::nullopt;
    return TerminalKey{.key = CharacterKey(*ch)};
}

std::optional<TerminalKey> FromFunctionKey(int number, unsigned mods) {
    // Beyond F12, terminfo numbers the modified function keys on: F13..F24 are Shift-F1..F12,
    // then Ctrl, Ctrl-Shift, Alt (xterm's convention).
    if (number > 12) {
        static constexpr unsigned kGroups[] = {
            kModNone, kModShift, kModCtrl, kModCtrl | kModShift, kModAlt, kModAlt | kModShift};
        const int group = (number - 1) / 12;
        if (group >= static_cast<int>(std::size(kGroups))) return std::nullopt;
        mods |= kGroups[group];
        number = (number - 1) % 12 + 1;
    }
    if (number < 1) return std::nullopt;
    if (number == 11) return TerminalKey{.kind = TerminalKey::Kind::PrintScreen};
    if (number == 12) return TerminalKey{.kind = TerminalKey::Kind::ScrollLock};
    return Scan(static_cast<uint8_t>(scan::kF1 + number - 1), mods);
}

std::optional<TerminalKey> FromSymbol(TermKeySym sym, unsigned mods) {
    switch (sym) {
        case TERMKEY_SYM_BACKSPACE:
        case TERMKEY_SYM_DEL:
            return Scan(scan::kBackspace, mods);
        case TERMKEY_SYM_TAB:
            return Scan(scan::kTab, mods);
        case TERMKEY_SYM_ENTER:
            return Scan(scan::kEnter, mods);
        case TERMKEY_SYM_ESCAPE:
            return Scan(scan::kEsc, mods);
        case TERMKEY_SYM_SPACE:
            return Scan(scan::kSpace, mods);
        case TERMKEY_SYM_UP:
            return Scan(scan::kUp, mods);
        case TERMKEY_SYM_DOWN:
            return Scan(scan::kDown, mods);
        case TERMKEY_SYM_LEFT:
            return Scan(scan::kLeft, mods);
        case TERMKEY_SYM_RIGHT:
            return Scan(scan::kRight, mods);
        case TERMKEY_SYM_BEGIN:
            return Scan(scan::kPad5, mods);
        case TERMKEY_SYM_FIND:
        case TERMKEY_SYM_HOME:
            return Scan(scan::kHome, mods);
        case TERMKEY_SYM_SELECT:
        case TERMKEY_SYM_END:
            return Scan(scan::kEnd, mods);
        case TERMKEY_SYM_INSERT:
            return Scan(scan::kIns, mods);
        case TERMKEY_SYM_DELETE:
            return Scan(scan::kDel, mods);
        case TERMKEY_SYM_PAGEUP:
            return Scan(scan::kPgUp, mods);
        case TERMKEY_SYM_PAGEDOWN:
            return Scan(scan::kPgDn, mods);
        case TERMKEY_SYM_KP0:
            return Keypad(scan::kIns, '0', mods);
        case TERMKEY_SYM_KP1:
            return Keypad(scan::kEnd, '1', mods);
        case TERMKEY_SYM_KP2:
            return Keypad(scan::kDown, '2', mods);
        case TERMKEY_SYM_KP3:
            return Keypad(scan::kPgDn, '3', mods);
        case TERMKEY_SYM_KP4:
            return Keypad(scan::kLeft, '4', mods);
        case TERMKEY_SYM_KP5:
            return Keypad(scan::kPad5, '5', mods);
        case TERMKEY_SYM_KP6:
            return Keypad(scan::kRight, '6', mods);
        case TERMKEY_SYM_KP7:
            return Keypad(scan::kHome, '7', mods);
        case TERMKEY_SYM_KP8:
            return Keypad(scan::kUp, '8', mods);
        case TERMKEY_SYM_KP9:
            return Keypad(scan::kPgUp, '9', mods);
        case TERMKEY_SYM_KPPERIOD:
            return Keypad(scan::kDel, '.', mods);
        case TERMKEY_SYM_KPENTER:
            if (mods == kModNone) return TerminalKey{.key = kGrayEnter};
            return Scan(scan::kEnter, mods);
        case TERMKEY_SYM_KPPLUS:
            return Scan(scan::kGrayPlus, mods);
        case TERMKEY_SYM_KPMINUS:
            return Scan(scan::kGrayMinus, mods);
        case TERMKEY_SYM_KPMULT:
            return Scan(scan::kGrayStar, mods);
        case TERMKEY_SYM_KPDIV:
            if (mods == kModNone) return TerminalKey{.key = kGraySlash};
            return std::nullopt;
        case TERMKEY_SYM_KPCOMMA:
            return FromCharacter(',', mods);
        case TERMKEY_SYM_KPEQUALS:
            return FromCharacter('=', mods);
        default:
            return std::nullopt;
    }
}

}  // namespace

std::optional<TerminalKey> TranslateTermKey(const TermKeyKey& key) {
    const unsigned mods = ModsOf(key);
    switch (key.type) {
        case TERMKEY_TYPE_UNICODE:
            return FromCharacter(key.code.codepoint, mods);
        case TERMKEY_TYPE_FUNCTION:
            return FromFunctionKey(key.code.number, mods);
        case TERMKEY_TYPE_KEYSYM:
            return FromSymbol(key.code.sym, mods);
        default:
            return std::nullopt;
    }
}

KeyDecoder NewKeyDecoder(const char* term, int waitms) {
    KeyDecoder decoder;
    // UTF-8 always: the display writes UTF-8 too. The terminal's modes are set by the display.
    decoder.termkey = termkey_new_abstract(term && *term ? term : "xterm",
                                           TERMKEY_FLAG_UTF8 | TERMKEY_FLAG_NOTERMIOS);
    if (decoder.termkey) {
        termkey_set_waittime(decoder.termkey, waitms);
        termkey_set_canonflags(decoder.termkey,
                               termkey_get_canonflags(decoder.termkey) | TERMKEY_CANON_DELBS);
    }
    return decoder;
}

void FreeKeyDecoder(KeyDecoder* decoder) {
    if (decoder->termkey) termkey_destroy(decoder->termkey);
    decoder->termkey = nullptr;
}

size_t FeedKeyBytes(KeyDecoder* decoder, const char* bytes, size_t size) {
    if (!decoder->termkey) return size;
    return termkey_push_bytes(decoder->termkey, bytes, size);
}

std::optional<TerminalKey> NextTerminalKey(KeyDecoder* decoder, bool force) {
    if (!decoder->termkey) return std::nullopt;
    for (;;) {
        TermKeyKey key;
        const TermKeyResult result = force ? termkey_getkey_force(decoder->termkey, &key)
                                           : termkey_getkey(decoder->termkey, &key);
        decoder->partial = result == TERMKEY_RES_AGAIN;
        if (result != TERMKEY_RES_KEY) return std::nullopt;
        if (auto translated = TranslateTermKey(key)) return translated;
    }
}

bool KeyBytesPending(KeyDecoder* decoder) {
    return decoder->partial;
}

int KeyWaitMs(KeyDecoder* decoder) {
    return decoder->termkey ? termkey_get_waittime(decoder->termkey) : 0;
}

}  // namespace front
