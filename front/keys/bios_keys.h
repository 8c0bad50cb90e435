// The keys of a PC keyboard as the BIOS puts them into its keyboard buffer: scan code << 8 |
// ASCII code, with the Shift, Ctrl and Alt forms of every key. The terminal decoder, the window,
// the headless key scripts and the tests all turn keys into these pairs through this one table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace front {

// The BIOS keyboard buffer's word for one key press.
using BiosKey = uint16_t;

// Modifier keys held while a key is pressed.
enum KeyMods : unsigned { kModNone = 0, kModShift = 1, kModCtrl = 2, kModAlt = 4 };

// Scan codes (set 1, as the BIOS reports them) of the keys the displays name directly.
namespace scan {
constexpr uint8_t kEsc = 0x01, kBackspace = 0x0E, kTab = 0x0F, kEnter = 0x1C, kSpace = 0x39,
                  kF1 = 0x3B, kF10 = 0x44, kF11 = 0x57, kF12 = 0x58, kHome = 0x47, kUp = 0x48,
                  kPgUp = 0x49, kGrayMinus = 0x4A, kLeft = 0x4B, kPad5 = 0x4C, kRight = 0x4D,
                  kGrayPlus = 0x4E, kEnd = 0x4F, kDown = 0x50, kPgDn = 0x51, kIns = 0x52,
                  kDel = 0x53, kGrayStar = 0x37, kSlash = 0x35;
}  // namespace scan

// The pair the BIOS stores for the key with this scan code pressed with mods; nullopt when the
// BIOS stores nothing for that combination (Ctrl-1, a lone Shift ...). Alt wins over Ctrl, Ctrl
// over Shift, as in the BIOS's own tables. Extended keys carry ASCII 0.
std::optional<BiosKey> KeyPair(uint8_t scancode, unsigned mods = kModNone);

// The pair of the gray keypad keys that have no scan code of their own in set 1: gray Enter
// with the scan code of Enter, gray / as the enhanced keyboard's BIOS stores it, with 0xE0 in
// place of the scan code, so that a program can tell it from the / of the main keys.
constexpr BiosKey kGraySlash = 0xE02F, kGrayEnter = 0x1C0D;

// The pair of a typed character (code page 437): the US keyboard key that types it with its
// scan code, or scan code 0 for characters no key types (as Alt+keypad digits give them).
BiosKey CharacterKey(uint8_t ch);
// The US keyboard key and shift state that type an ASCII character; nullopt for others.
struct KeyStroke {
    uint8_t scancode;
    bool shift;
};
std::optional<KeyStroke> StrokeForAscii(char ch);

// Scan code of a letter key a..z (either case), of a digit key 0..9; 0 otherwise.
uint8_t LetterScanCode(char letter);
uint8_t DigitScanCode(char digit);

// Key names, as the key scripts and the tests write them: Up Down Left Right Home End PgUp PgDn
// Ins Del Esc Enter Tab Backspace Space F1..F12, Gray-* Gray-/ Gray-+ Gray-- Gray-Enter, a
// single character (j, *, ?), each with any of the prefixes Shift-, Ctrl-, Alt- (Ctrl-PgDn,
// Alt-c, Shift-F3, Ctrl-s). Case does not matter except for a single character without a
// prefix. Returns nullopt for an unknown name or a combination the BIOS does not store.
std::optional<BiosKey> BiosKeyNamed(std::string_view name);

// Key names compared as the key scripts take them: ASCII letters of either case alike.
bool SameName(std::string_view a, std::string_view b);

// "0x5100" style text of a pair, for messages and test names.
std::string BiosKeyText(BiosKey key);

}  // namespace front
