#include "front/terminal/input.h"

#include <string_view>

#include "front/keys/cp437_text.h"

namespace front {
namespace {

unsigned ModsOf(const TermKeyKey& key) {
    unsigned mods = kModNone;
    if (key.modifiers & TERMKEY_KEYMOD_SHIFT) mods |= kModShift;
    if (key.modifiers & TERMKEY_KEYMOD_CTRL) mods |= kModCtrl;
    if (key.modifiers & TERMKEY_KEYMOD_ALT) mods |= kModAlt;
    return mods;
}

std::optional<HostKey> Pair(std::optional<BiosKey> key, unsigned mods) {
    if (!key) return std::nullopt;
    return HostKey{.key = *key, .alt = (mods & kModAlt) != 0};
}

HostKey Notch(WheelTurn turn) {
    return {.kind = HostKey::Kind::Wheel, .turn = turn};
}

std::optional<HostKey> Scan(uint8_t scancode, unsigned mods) {
    return Pair(KeyPair(scancode, mods), mods);
}

// The keypad in application mode reports its keys by name; they keep the keypad's scan codes.
std::optional<HostKey> Keypad(uint8_t scancode, char ch, unsigned mods) {
    if (mods == kModNone) return HostKey{.key = static_cast<BiosKey>(scancode << 8 | ch)};
    return Scan(scancode, mods);
}

std::optional<HostKey> FromCharacter(long codepoint, unsigned mods) {
    if (codepoint < 0 || codepoint > 0x10FFFF) return std::nullopt;
    const auto cp = static_cast<char32_t>(codepoint);
    if (mods & (kModAlt | kModCtrl)) {
        // Combinations exist only for the keys of the main block; the character names the key.
        if (cp >= 0x80) return std::nullopt;
        const char ch = static_cast<char>(cp);
        if ((mods & kModCtrl) && !(mods & kModAlt) && (ch == 'z' || ch == 'Z')) {
            return HostKey{.kind = HostKey::Kind::Suspend};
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
    return HostKey{.key = CharacterKey(*ch)};
}

std::optional<HostKey> FromFunctionKey(int number, unsigned mods) {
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
    if (number == 11) return HostKey{.kind = HostKey::Kind::PrintScreen};
    if (number == 12) return HostKey{.kind = HostKey::Kind::ScrollLock};
    return Scan(static_cast<uint8_t>(scan::kF1 + number - 1), mods);
}

std::optional<HostKey> FromSymbol(TermKeySym sym, unsigned mods) {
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
            if (mods == kModNone) return HostKey{.key = kGrayEnter};
            return Scan(scan::kEnter, mods);
        case TERMKEY_SYM_KPPLUS:
            return Scan(scan::kGrayPlus, mods);
        case TERMKEY_SYM_KPMINUS:
            return Scan(scan::kGrayMinus, mods);
        case TERMKEY_SYM_KPMULT:
            return Scan(scan::kGrayStar, mods);
        case TERMKEY_SYM_KPDIV:
            if (mods == kModNone) return HostKey{.key = kGraySlash};
            return std::nullopt;
        case TERMKEY_SYM_KPCOMMA:
            return FromCharacter(',', mods);
        case TERMKEY_SYM_KPEQUALS:
            return FromCharacter('=', mods);
        default:
            return std::nullopt;
    }
}

// ---- What of the terminal's bytes reaches libtermkey ------------------------------------

constexpr int kMostCsiParams = 4;         // keys use three at most (ESC [ 27 ; 5 ; 106 ~)
constexpr size_t kMostParamDigits = 8;    // a character code is seven at most
constexpr size_t kMostReadyBytes = 1024;  // bytes taken beyond what libtermkey has room for

// The parameters of a CSI sequence, counted as libtermkey counts them: a trailing empty one
// is not counted, an empty one before a semicolon is -1.
struct CsiParams {
    bool plain = true;  // digits and semicolons only, within the limits above
    int count = 0;
    long value[kMostCsiParams]{};
};

CsiParams ParseCsiParams(std::string_view text) {
    CsiParams p;
    int index = 0;
    size_t digits = 0;
    for (const char c : text) {
        if (c == ';') {
            if (digits == 0) p.value[index] = -1;
            if (++index >= kMostCsiParams) {
                p.plain = false;
                return p;
            }
            digits = 0;
        } else if (c >= '0' && c <= '9' && digits < kMostParamDigits) {
            p.value[index] = (digits++ == 0 ? 0 : p.value[index] * 10) + (c - '0');
        } else {
            p.plain = false;  // a private marker, an intermediate byte, too many digits
            return p;
        }
    }
    p.count = index + (digits > 0 ? 1 : 0);
    return p;
}

// Whether libtermkey decodes the sequence soundly. It takes the first parameter of CSI u and
// CSI ~ as an index or a character code, and the third of CSI 27 ~ as a character code, so
// those must be there.
bool SoundCsi(const CsiParams& p, unsigned char final) {
    if (!p.plain) return false;
    if (final == 'u' || final == '~') {
        if (p.count < 1 || p.value[0] < 0) return false;
        if (final == '~' && p.value[0] == 27 && (p.count < 3 || p.value[2] < 0)) return false;
    }
    return true;
}

// Hands bytes on to libtermkey; remembers whether it now holds an Esc it will join to the key
// that comes next (Alt with that key).
void Pass(KeyDecoder* decoder, std::string_view bytes) {
    if (bytes.empty()) return;
    decoder->ready += bytes;
    decoder->escpassed = bytes.back() == '\x1b';
}

// The parameters of the held sequence: what follows its introducer (ESC [ or 0x9B, after any
// Esc of an Alt).
std::string_view CsiParamText(const KeyDecoder* decoder) {
    const std::string_view held = decoder->held;
    return held.substr(held.find_first_of("[\x9b") + 1);
}

// The end of a paste as the terminal brackets it, and the most of one held.
constexpr std::string_view kPasteEnd = "\x1b[201~";
constexpr size_t kMostPasteBytes = 1 << 20;

// The paste's characters as keys, each of the code page's characters typed; line ends and
// other controls, which would be commands in a prompt, are left out.
void EndPaste(KeyDecoder* decoder) {
    const std::string_view text = decoder->pastetext;
    ++decoder->pastes;
    for (size_t pos = 0; pos < text.size();) {
        const auto cp = DecodeUtf8(text, &pos);
        if (!cp) continue;
        const auto ch = Cp437FromUnicode(*cp);
        if (!ch || *ch < 0x20 || *ch == 0x7F) continue;
        decoder->pasted.push_back(HostKey{.key = CharacterKey(*ch), .paste = decoder->pastes});
    }
    decoder->pastetext.clear();
    decoder->inpaste = false;
}

void EndCsi(KeyDecoder* decoder, unsigned char final) {
    const CsiParams p = ParseCsiParams(CsiParamText(decoder));
    if (final == '~' && p.plain && p.count == 1 && p.value[0] == 200) {
        // A paste begins: its bytes are text, not keys, up to its end.
        decoder->inpaste = true;
        decoder->held.clear();
        decoder->stage = KeyDecoder::Stage::Plain;
        return;
    }
    if (SoundCsi(p, final)) {
        decoder->held += static_cast<char>(final);
        Pass(decoder, decoder->held);
        // An old-style mouse report: three bytes of any value follow.
        if (final == 'M' && p.count < 3) decoder->rawleft = 3;
    }
    decoder->held.clear();
    decoder->stage = KeyDecoder::Stage::Plain;
}

// The longest parameter text of a mouse report: three numbers of a few digits each.
constexpr size_t kMostMouseReportBytes = 24;

// A mouse report (SGR form) is complete: a press of a wheel button is a notch; clicks,
// releases and moves are not used.
void EndMouseReport(KeyDecoder* decoder, unsigned char final) {
    const CsiParams p = ParseCsiParams(decoder->held);
    decoder->held.clear();
    decoder->stage = KeyDecoder::Stage::Plain;
    if (final != 'M' || !p.plain || p.count != 3) return;
    // The button code's bits 2 to 4 are Shift, Alt and Ctrl; 64 to 67 the wheel's four ways.
    const long code = p.value[0];
    const bool shift = (code & 0x04) != 0;
    switch (code & ~0x1CL) {
        case 64:
            decoder->wheel = Notch(shift ? WheelTurn::Left : WheelTurn::Up);
            break;
        case 65:
            decoder->wheel = Notch(shift ? WheelTurn::Right : WheelTurn::Down);
            break;
        case 66:
            decoder->wheel = Notch(WheelTurn::Left);
            break;
        case 67:
            decoder->wheel = Notch(WheelTurn::Right);
            break;
        default:
            break;
    }
}

bool CsiNotPlain(const KeyDecoder* decoder) {
    return !ParseCsiParams(CsiParamText(decoder)).plain;
}

bool MouseReportTooLong(const KeyDecoder* decoder) {
    return decoder->held.size() > kMostMouseReportBytes;
}

// A byte of a sequence of the CSI form, held in decoder->held: a final byte ends it through end;
// a parameter or intermediate byte is held, and the sequence dropped whole once unfit says it
// has become one libtermkey must not see; a control or a byte beyond ASCII breaks it off, and
// false hands that byte on to be read as a plain one.
bool HoldSequenceByte(KeyDecoder* decoder, unsigned char b, void (*end)(KeyDecoder*, unsigned char),
                      bool (*unfit)(const KeyDecoder*)) {
    if (b >= 0x40 && b <= 0x7E) {
        end(decoder, b);
        return true;
    }
    if (b >= 0x20 && b <= 0x3F) {
        decoder->held += static_cast<char>(b);
        if (unfit(decoder)) {
            decoder->held.clear();
            decoder->stage = KeyDecoder::Stage::CsiDropped;
        }
        return true;
    }
    decoder->held.clear();
    decoder->stage = KeyDecoder::Stage::Plain;
    return false;
}

// The older mouse report, as libtermkey reads it: the wheel's presses up and down.
std::optional<HostKey> OldMouseReportWheel(KeyDecoder* decoder, const TermKeyKey& key) {
    TermKeyMouseEvent event{};
    int button = 0;
    if (termkey_interpret_mouse(decoder->termkey, &key, &event, &button, nullptr, nullptr) !=
            TERMKEY_RES_KEY ||
        event != TERMKEY_MOUSE_PRESS) {
        return std::nullopt;
    }
    const bool shift = (key.modifiers & TERMKEY_KEYMOD_SHIFT) != 0;
    if (button == 4) return Notch(shift ? WheelTurn::Left : WheelTurn::Up);
    if (button == 5) return Notch(shift ? WheelTurn::Right : WheelTurn::Down);
    return std::nullopt;
}

int Utf8Continuations(unsigned char lead) {
    if (lead >= 0xC0 && lead < 0xE0) return 1;
    if (lead >= 0xE0 && lead < 0xF0) return 2;
    if (lead >= 0xF0 && lead < 0xF8) return 3;
    if (lead >= 0xF8 && lead < 0xFC) return 4;
    if (lead >= 0xFC && lead < 0xFE) return 5;
    return 0;
}

// Follows the bytes as libtermkey splits them into keys. What could start a CSI sequence where
// a key starts (ESC [, 0x9B, which libtermkey takes for CSI even in UTF-8, and the Esc of an
// Alt before them) is held back until the sequence is complete; a dropped sequence takes the
// Esc of its Alt with it.
void ScanByte(KeyDecoder* decoder, unsigned char b) {
    using Stage = KeyDecoder::Stage;
    if (decoder->inpaste) {
        decoder->pastetext += static_cast<char>(b);
        if (decoder->pastetext.ends_with(kPasteEnd)) {
            decoder->pastetext.resize(decoder->pastetext.size() - kPasteEnd.size());
            EndPaste(decoder);
        } else if (decoder->pastetext.size() >= kMostPasteBytes) {
            EndPaste(decoder);  // no end in sight: what came is one paste
        }
        return;
    }
    switch (decoder->stage) {
        case Stage::Esc:
            if (b == '[' || b == 0x9B) {
                decoder->held += static_cast<char>(b);
                decoder->stage = Stage::Csi;
                return;
            }
            if (b == 0x1B) {
                // A run of Escs is one key: two may still begin one (Alt-Esc, or Alt with the
                // sequence after them), and further ones add nothing. libtermkey would recurse
                // once for each Esc it is given in a row.
                if (decoder->held.size() < 2) decoder->held += static_cast<char>(b);
                return;
            }
            Pass(decoder, decoder->held);  // an Esc, or Alt with the next key
            decoder->held.clear();
            decoder->stage = Stage::Plain;
            break;
        case Stage::Csi:
            if (b == '<' && CsiParamText(decoder).empty()) {
                // A mouse report; an Esc of an Alt before it goes with it.
                decoder->held.clear();
                decoder->stage = Stage::MouseReport;
                return;
            }
            if (b == '$' && ParseCsiParams(CsiParamText(decoder)).count == 1 &&
                CsiParamText(decoder).find(';') == std::string_view::npos) {
                // rxvt ends its Shift editing keys with $ (ESC [ 7 $: Shift-Home): the same key
                // in xterm's form.
                decoder->held += ";2";
                EndCsi(decoder, '~');
                return;
            }
            if (HoldSequenceByte(decoder, b, EndCsi, CsiNotPlain)) return;
            break;
        case Stage::MouseReport:
            if (HoldSequenceByte(decoder, b, EndMouseReport, MouseReportTooLong)) return;
            break;
        case Stage::CsiDropped:
            if (b >= 0x20 && b <= 0x3F) return;
            decoder->stage = Stage::Plain;
            if (b >= 0x40 && b <= 0x7E) return;
            break;
        case Stage::Plain:
            break;
    }
    const char c = static_cast<char>(b);
    if (decoder->rawleft > 0) {
        --decoder->rawleft;
        Pass(decoder, {&c, 1});
        decoder->escpassed = false;  // a mouse report's byte, whatever its value
        return;
    }
    if (decoder->utf8left > 0) {
        if ((b & 0xC0) == 0x80) {
            decoder->utf8held += c;
            if (--decoder->utf8left == 0) {
                Pass(decoder, decoder->utf8held);
                decoder->utf8held.clear();
            }
            return;
        }
        // A character broken off is dropped: libtermkey, given its start, would take the next
        // bytes passed on as its rest, whatever the sequences that were dropped between.
        decoder->utf8held.clear();
        decoder->utf8left = 0;
    }
    // After an Esc libtermkey holds (one left over from a dropped Alt sequence), [ starts CSI.
    if (b == 0x1B || b == 0x9B || (b == '[' && decoder->escpassed)) {
        decoder->held = c;
        decoder->stage = b == 0x1B ? Stage::Esc : Stage::Csi;
        return;
    }
    decoder->utf8left = Utf8Continuations(b);
    if (decoder->utf8left > 0) {
        decoder->utf8held = c;  // passed on once whole
        return;
    }
    Pass(decoder, {&c, 1});
}

void PushReady(KeyDecoder* decoder) {
    if (decoder->ready.empty()) return;
    const size_t took =
        termkey_push_bytes(decoder->termkey, decoder->ready.data(), decoder->ready.size());
    if (took == static_cast<size_t>(-1)) return;  // its buffer is full
    decoder->ready.erase(0, took);
}

}  // namespace

std::optional<HostKey> TranslateTermKey(const TermKeyKey& key) {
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
    PushReady(decoder);
    size_t taken = 0;
    while (taken < size && decoder->ready.size() < kMostReadyBytes && !decoder->wheel &&
           decoder->pasted.empty()) {
        ScanByte(decoder, static_cast<unsigned char>(bytes[taken++]));
    }
    PushReady(decoder);
    return taken;
}

std::optional<HostKey> NextTerminalKey(KeyDecoder* decoder, bool force) {
    if (!decoder->termkey) return std::nullopt;
    // The wait is over: a sequence cut short is taken as it stands, as libtermkey takes one.
    if (force) {
        // A mouse report cut short is no key: it is dropped.
        if (decoder->stage == KeyDecoder::Stage::MouseReport) decoder->held.clear();
        decoder->ready += decoder->held;
        decoder->held.clear();
        decoder->stage = KeyDecoder::Stage::Plain;
        decoder->rawleft = 0;
        decoder->utf8left = 0;
        decoder->utf8held.clear();  // a character cut short is no key
        decoder->escpassed = false;
    }
    for (;;) {
        PushReady(decoder);
        TermKeyKey key{};
        const TermKeyResult result = force ? termkey_getkey_force(decoder->termkey, &key)
                                           : termkey_getkey(decoder->termkey, &key);
        decoder->partial = result == TERMKEY_RES_AGAIN;
        if (result != TERMKEY_RES_KEY) break;
        if (key.type == TERMKEY_TYPE_MOUSE) {
            if (auto wheel = OldMouseReportWheel(decoder, key)) return wheel;
            continue;
        }
        if (auto translated = TranslateTermKey(key)) return translated;
    }
    // The keys before a paste are out: now the paste.
    if (!decoder->pasted.empty()) {
        const HostKey key = decoder->pasted.front();
        decoder->pasted.pop_front();
        return key;
    }
    // The keys before a notch of the wheel are out: now the notch.
    std::optional<HostKey> wheel = decoder->wheel;
    decoder->wheel.reset();
    return wheel;
}

bool KeyBytesPending(KeyDecoder* decoder) {
    return decoder->partial || !decoder->held.empty() || !decoder->utf8held.empty() ||
           decoder->stage == KeyDecoder::Stage::CsiDropped ||
           decoder->stage == KeyDecoder::Stage::MouseReport;
}

int KeyWaitMs(KeyDecoder* decoder) {
    return decoder->termkey ? termkey_get_waittime(decoder->termkey) : 0;
}

}  // namespace front
