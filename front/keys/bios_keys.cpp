/*
 * Turns scan codes, characters and key names into the words of the BIOS keyboard buffer, through
 * one table built at compile time. A character is found by searching the table for the key that
 * types it. A name first loses its modifier prefixes, and what remains leads to a scan code and so
 * to the same table, except for two gray keys that carry forms of their own. A zero word means
 * that nothing is stored, and the lookups return it as nullopt.
 */
#include "front/keys/bios_keys.h"

#include <array>
#include <cctype>
#include <cstdio>

namespace front {
namespace {

// What the BIOS stores for one key: plain, with Shift, with Ctrl, with Alt (0: nothing).
struct KeyForms {
    BiosKey plain, shift, ctrl, alt;
};

constexpr char kTopRowLetters[] = "qwertyuiop";  // scan codes 0x10..0x19
constexpr char kHomeRowLetters[] = "asdfghjkl";  // 0x1E..0x26
constexpr char kBottomRowLetters[] = "zxcvbnm";  // 0x2C..0x32

constexpr BiosKey Pair(uint8_t scancode, uint8_t ascii) {
    return static_cast<BiosKey>(scancode << 8 | ascii);
}

// The letter must be lower case, as the other forms are computed from it: a on 0x1E gives 0x1E61,
// with Shift 0x1E41, with Ctrl 0x1E01 and with Alt 0x1E00.
constexpr KeyForms LetterForms(uint8_t scancode, char letter) {
    const auto lower = static_cast<uint8_t>(letter);
    return {Pair(scancode, lower), Pair(scancode, lower - 0x20), Pair(scancode, lower - 'a' + 1),
            Pair(scancode, 0)};
}

// The BIOS's translation tables for the 101-key keyboard, indexed by scan code.
constexpr std::array<KeyForms, 0x59> BuildTable() {
    // Scan codes not filled in below stay all zero and so store nothing. The size ends the table
    // just past F12, 0x58.
    std::array<KeyForms, 0x59> t{};
    t[0x01] = {0x011B, 0x011B, 0x011B, 0x0100};
    // The digit row: Alt gives 0x78.. (Alt-1 .. Alt-=), Ctrl only where ASCII has a control.
    const char digits[] = "1234567890";
    const char shifted[] = "!@#$%^&*()";
    for (int i = 0; i < 10; ++i) {
        const auto sc = static_cast<uint8_t>(0x02 + i);
        // The key 1 comes first, on 0x02, with 0x0231, 0x0221 and Alt 0x7800; 0 comes last, on
        // 0x0B, as on the keyboard.
        t[sc] = {Pair(sc, digits[i]), Pair(sc, shifted[i]), 0, Pair(0x78 + i, 0)};
    }
    // These two must follow the loop, which sets every Ctrl form of the row to 0. The word 0x0300
    // has ASCII 0 but is not zero itself, so it still counts as stored.
    t[0x03].ctrl = 0x0300;  // Ctrl-2 is NUL
    t[0x07].ctrl = 0x071E;  // Ctrl-6 is RS
    t[0x0C] = {0x0C2D, 0x0C5F, 0x0C1F, 0x8200};
    t[0x0D] = {0x0D3D, 0x0D2B, 0, 0x8300};
    t[0x0E] = {0x0E08, 0x0E08, 0x0E7F, 0x0E00};
    // Shift-Tab keeps the scan code and drops the ASCII code, which is how a program tells it from
    // Tab.
    t[0x0F] = {0x0F09, 0x0F00, 0x9400, 0xA500};
    for (int i = 0; kTopRowLetters[i]; ++i) t[0x10 + i] = LetterForms(0x10 + i, kTopRowLetters[i]);
    t[0x1A] = {0x1A5B, 0x1A7B, 0x1A1B, 0x1A00};
    t[0x1B] = {0x1B5D, 0x1B7D, 0x1B1D, 0x1B00};
    t[0x1C] = {0x1C0D, 0x1C0D, 0x1C0A, 0x1C00};
    for (int i = 0; kHomeRowLetters[i]; ++i) {
        t[0x1E + i] = LetterForms(0x1E + i, kHomeRowLetters[i]);
    }
    t[0x27] = {0x273B, 0x273A, 0, 0x2700};
    t[0x28] = {0x2827, 0x2822, 0, 0x2800};
    t[0x29] = {0x2960, 0x297E, 0, 0x2900};
    t[0x2B] = {0x2B5C, 0x2B7C, 0x2B1C, 0x2B00};
    for (int i = 0; kBottomRowLetters[i]; ++i) {
        t[0x2C + i] = LetterForms(0x2C + i, kBottomRowLetters[i]);
    }
    t[0x33] = {0x332C, 0x333C, 0, 0x3300};
    t[0x34] = {0x342E, 0x343E, 0, 0x3400};
    t[0x35] = {0x352F, 0x353F, 0, 0x3500};
    t[0x37] = {0x372A, 0x372A, 0x9600, 0x3700};
    t[0x39] = {0x3920, 0x3920, 0x3920, 0x3920};
    for (int i = 0; i < 10; ++i) {
        // Each modifier has its own run of ten codes: F3 gives 0x3D00, with Shift 0x5600, with
        // Ctrl 0x6000 and with Alt 0x6A00.
        t[0x3B + i] = {Pair(0x3B + i, 0), Pair(0x54 + i, 0), Pair(0x5E + i, 0), Pair(0x68 + i, 0)};
    }
    // The cursor block: Shift changes nothing, Ctrl and Alt have codes of their own.
    t[0x47] = {0x4700, 0x4700, 0x7700, 0x9700};
    t[0x48] = {0x4800, 0x4800, 0x8D00, 0x9800};
    t[0x49] = {0x4900, 0x4900, 0x8400, 0x9900};
    t[0x4A] = {0x4A2D, 0x4A2D, 0x8E00, 0x4A00};
    t[0x4B] = {0x4B00, 0x4B00, 0x7300, 0x9B00};
    t[0x4C] = {0x4C00, 0x4C00, 0x8F00, 0};
    t[0x4D] = {0x4D00, 0x4D00, 0x7400, 0x9D00};
    t[0x4E] = {0x4E2B, 0x4E2B, 0x9000, 0x4E00};
    t[0x4F] = {0x4F00, 0x4F00, 0x7500, 0x9F00};
    t[0x50] = {0x5000, 0x5000, 0x9100, 0xA000};
    t[0x51] = {0x5100, 0x5100, 0x7600, 0xA100};
    t[0x52] = {0x5200, 0x5200, 0x9200, 0xA200};
    t[0x53] = {0x5300, 0x5300, 0x9300, 0xA300};
    // F11 and F12 are indexed by their scan codes, but the stored words carry other codes even
    // without a modifier.
    t[0x57] = {0x8500, 0x8700, 0x8900, 0x8B00};
    t[0x58] = {0x8600, 0x8800, 0x8A00, 0x8C00};
    return t;
}

constexpr auto kTable = BuildTable();

// One form is picked and the other modifiers are dropped: Alt-Shift-F3 gives the same 0x6A00 as
// Alt-F3.
std::optional<BiosKey> FormFor(const KeyForms& forms, unsigned mods) {
    BiosKey k = forms.plain;
    if (mods & kModAlt) {
        k = forms.alt;
    } else if (mods & kModCtrl) {
        k = forms.ctrl;
    } else if (mods & kModShift) {
        k = forms.shift;
    }
    if (k == 0) return std::nullopt;
    return k;
}

struct NamedKey {
    const char* name;
    uint8_t scancode;
};

constexpr NamedKey kNamedKeys[] = {
    {"Esc", scan::kEsc},          {"Escape", scan::kEsc},      {"Enter", scan::kEnter},
    {"Return", scan::kEnter},     {"Tab", scan::kTab},         {"Backspace", scan::kBackspace},
    {"BS", scan::kBackspace},     {"Space", scan::kSpace},     {"Up", scan::kUp},
    {"Down", scan::kDown},        {"Left", scan::kLeft},       {"Right", scan::kRight},
    {"Home", scan::kHome},        {"End", scan::kEnd},         {"PgUp", scan::kPgUp},
    {"PageUp", scan::kPgUp},      {"PgDn", scan::kPgDn},       {"PageDown", scan::kPgDn},
    {"Ins", scan::kIns},          {"Insert", scan::kIns},      {"Del", scan::kDel},
    {"Delete", scan::kDel},       {"Gray-*", scan::kGrayStar}, {"Gray-+", scan::kGrayPlus},
    {"Gray--", scan::kGrayMinus}, {"Pad-5", scan::kPad5},
};

// The gray keys that share their scan code with a main-block key.
struct SharedGrayKey {
    const char* name;
    KeyForms forms;
};
// Looking these up by scan code would give the main key's forms, 0x352F for the slash and
// Alt-Enter as 0x1C00, so the forms are spelled out here.
constexpr SharedGrayKey kSharedGrayKeys[] = {
    {"Gray-/", {kGraySlash, kGraySlash, 0x9500, 0xA400}},
    {"Gray-Enter", {kGrayEnter, kGrayEnter, 0x1C0A, 0xA600}},
};

std::optional<uint8_t> FunctionKeyScanCode(std::string_view name) {
    if (name.size() < 2 || (name[0] != 'F' && name[0] != 'f')) return std::nullopt;
    int n = 0;
    for (size_t i = 1; i < name.size(); ++i) {
        // Testing n before it grows keeps a long run of digits from overflowing: F9999 stops once
        // n is 99.
        if (!std::isdigit(static_cast<unsigned char>(name[i])) || n > 12) return std::nullopt;
        n = n * 10 + (name[i] - '0');
    }
    // A leading zero is refused, so F01 names no key.
    if (name[1] == '0' || n < 1 || n > 12) return std::nullopt;
    // F1 to F10 are consecutive, F5 being 0x3F, but F11 and F12 lie apart from them.
    if (n <= 10) return static_cast<uint8_t>(scan::kF1 + n - 1);
    return n == 11 ? scan::kF11 : scan::kF12;
}

}  // namespace

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // tolower is undefined for negative values, which a plain char of 0x80 or more can have;
        // hence the casts.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

std::optional<BiosKey> KeyPair(uint8_t scancode, unsigned mods) {
    if (scancode >= kTable.size()) return std::nullopt;
    return FormFor(kTable[scancode], mods);
}

// The code is the row's first scan code plus the letter's place in the row: d is third in its row,
// so 0x1E + 2 = 0x20.
uint8_t LetterScanCode(char letter) {
    const int lower = std::tolower(static_cast<unsigned char>(letter));
    for (int i = 0; kTopRowLetters[i]; ++i) {
        if (kTopRowLetters[i] == lower) return static_cast<uint8_t>(0x10 + i);
    }
    for (int i = 0; kHomeRowLetters[i]; ++i) {
        if (kHomeRowLetters[i] == lower) return static_cast<uint8_t>(0x1E + i);
    }
    for (int i = 0; kBottomRowLetters[i]; ++i) {
        if (kBottomRowLetters[i] == lower) return static_cast<uint8_t>(0x2C + i);
    }
    return 0;
}

uint8_t DigitScanCode(char digit) {
    if (digit < '0' || digit > '9') return 0;
    // The key 0 sits after 9, so it cannot follow from the digit's value: 1 gives 0x02, 9 gives
    // 0x0A and 0 gives 0x0B.
    return digit == '0' ? 0x0B : static_cast<uint8_t>(0x02 + digit - '1');
}

// The lowest scan code that matches wins, and a key's plain form is tried before its shifted one.
std::optional<KeyStroke> StrokeForAscii(char ch) {
    for (uint8_t sc = 1; sc < kTable.size(); ++sc) {
        // Skip the keypad: a typed character comes from the main block, as a typist's would.
        if (sc == 0x37 || (sc >= 0x47 && sc <= 0x53)) continue;
        const KeyForms& f = kTable[sc];
        if (f.plain != 0 && (f.plain & 0xFF) == static_cast<uint8_t>(ch))
            return KeyStroke{sc, false};
        if (f.shift != 0 && (f.shift & 0xFF) == static_cast<uint8_t>(ch))
            return KeyStroke{sc, true};
    }
    return std::nullopt;
}

BiosKey CharacterKey(uint8_t ch) {
    if (ch >= 0x20 && ch < 0x7F) {
        if (auto stroke = StrokeForAscii(static_cast<char>(ch))) {
            // The stroke was found through a nonzero form in the table, so KeyPair has a value
            // here.
            return *KeyPair(stroke->scancode, stroke->shift ? kModShift : kModNone);
        }
    }
    // These codes have keys of their own and must be handled before the Ctrl letters below, or
    // 0x08 would come out as Ctrl-H, 0x2308.
    switch (ch) {
        case 0x08:
            return 0x0E08;
        case 0x09:
            return 0x0F09;
        case 0x0D:
            return 0x1C0D;
        case 0x1B:
            return 0x011B;
        case 0x7F:
            return 0x0E7F;
        default:
            break;
    }
    // Code 3 becomes the letter c with Ctrl, 0x2E03. Every letter has a Ctrl form, so the
    // dereference holds.
    if (ch >= 1 && ch <= 26)
        return *KeyPair(LetterScanCode(static_cast<char>('a' + ch - 1)), kModCtrl);
    return ch;  // no key types it: scan code 0
}

std::optional<BiosKey> BiosKeyNamed(std::string_view name) {
    unsigned mods = kModNone;
    for (;;) {
        // Prefixes may come in any order and may repeat. The length tests leave at least one
        // character for the key, so Ctrl-- is Ctrl with the minus key, while a bare Ctrl- ends as
        // an unknown name.
        if (name.size() > 6 && SameName(name.substr(0, 6), "shift-")) {
            mods |= kModShift;
            name.remove_prefix(6);
        } else if (name.size() > 5 && SameName(name.substr(0, 5), "ctrl-")) {
            mods |= kModCtrl;
            name.remove_prefix(5);
        } else if (name.size() > 4 && SameName(name.substr(0, 4), "alt-")) {
            mods |= kModAlt;
            name.remove_prefix(4);
        } else {
            break;
        }
    }
    if (name.empty()) return std::nullopt;
    if (name.size() == 1) {
        const char ch = name[0];
        auto stroke = StrokeForAscii(ch);
        if (!stroke) return std::nullopt;
        // The character's own Shift is added to the prefixes: * becomes Shift with the 8 key,
        // 0x092A. With Ctrl- before it, the Ctrl form of that key counts instead, and as there is
        // none the result is nullopt.
        return KeyPair(stroke->scancode, mods | (stroke->shift ? kModShift : kModNone));
    }
    for (const NamedKey& k : kNamedKeys) {
        if (SameName(name, k.name)) return KeyPair(k.scancode, mods);
    }
    for (const SharedGrayKey& k : kSharedGrayKeys) {
        if (SameName(name, k.name)) return FormFor(k.forms, mods);
    }
    if (auto fn = FunctionKeyScanCode(name)) return KeyPair(*fn, mods);
    return std::nullopt;
}

std::string BiosKeyText(BiosKey key) {
    // A 16-bit word takes at most four digits, so six characters and the terminator fit.
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", key);
    return text;
}

}  // namespace front
