/*
 * Checks how key names, characters and scan codes turn into the 16-bit pairs a PC's BIOS stores,
 * with the scan code in the high byte and the character in the low one. A table of names and pairs
 * covers the lookup by name; the other tests go in from a letter or digit, from a character, and
 * from a scan code with modifiers. Combinations without a pair must give an empty result, not a
 * zero. The tests share no changing state and can run in any order.
 */
#include "front/keys/bios_keys.h"

#include <gtest/gtest.h>

namespace {

using front::BiosKey;

struct NamedCase {
    const char* name;
    BiosKey key;
};

// The pairs a PC's BIOS stores, as the viewer, the line editor and the search panel read them.
const NamedCase kNamedCases[] = {
    {"Up", 0x4800},        {"Down", 0x5000},       {"Left", 0x4B00},      {"Right", 0x4D00},
    {"Home", 0x4700},      {"End", 0x4F00},        {"PgUp", 0x4900},      {"PgDn", 0x5100},
    {"Ctrl-PgUp", 0x8400}, {"Ctrl-PgDn", 0x7600},  {"Ctrl-Home", 0x7700}, {"Ctrl-End", 0x7500},
    {"Ctrl-Left", 0x7300}, {"Ctrl-Right", 0x7400}, {"F1", 0x3B00},        {"F3", 0x3D00},
    {"F7", 0x4100},        {"F10", 0x4400},        {"F11", 0x8500},       {"F12", 0x8600},
    {"Shift-F1", 0x5400},  {"Ctrl-F2", 0x5F00},    {"Alt-F10", 0x7100},   {"Ins", 0x5200},
    {"Del", 0x5300},       {"Esc", 0x011B},        {"Enter", 0x1C0D},     {"Tab", 0x0F09},
    {"Shift-Tab", 0x0F00}, {"Backspace", 0x0E08},  {"Space", 0x3920},     {"Gray-*", 0x372A},
    {"Gray-+", 0x4E2B},    {"Gray--", 0x4A2D},     {"Gray-/", 0xE02F},    {"Gray-Enter", 0x1C0D},
    {"Alt-a", 0x1E00},     {"Alt-c", 0x2E00},      {"Alt-C", 0x2E00},     {"Alt-q", 0x1000},
    {"Alt-z", 0x2C00},     {"Alt-1", 0x7800},      {"Alt-0", 0x8100},     {"Ctrl-a", 0x1E01},
    {"Ctrl-B", 0x3002},    {"Ctrl-c", 0x2E03},     {"Ctrl-s", 0x1F13},    {"Ctrl-w", 0x1117},
    {"Ctrl-z", 0x2C1A},    {"j", 0x246A},          {"J", 0x244A},         {"*", 0x092A},
    {"+", 0x0D2B},         {"-", 0x0C2D},          {"/", 0x352F},         {"?", 0x353F},
    {"1", 0x0231},         {"pgdn", 0x5100},       {"CTRL-pgdn", 0x7600}, {"Ctrl-Up", 0x8D00},
};

// Case does not matter in the name of a key or a modifier, but it does for a single letter: "pgdn"
// gives 0x5100 as "PgDn" does, while "j" is 0x246A and "J" 0x244A. The two plus keys share the
// character 0x2B and differ in the scan code, 0x0D and 0x4E.
TEST(BiosKeys, NamedKeysGiveTheBiosPairs) {
    for (const NamedCase& c : kNamedCases) {
        auto key = front::BiosKeyNamed(c.name);
        ASSERT_TRUE(key.has_value()) << c.name;
        EXPECT_EQ(front::BiosKeyText(*key), front::BiosKeyText(c.key)) << c.name;
    }
}

TEST(BiosKeys, UnknownNamesAndMissingCombinations) {
    // Function keys run from F1 to F12 without a leading zero, a modifier needs a key after it,
    // and a known name with more text behind it is no name. "Ctrl-1" is well formed but has no
    // pair.
    for (const char* name : {"", "Foo", "F0", "F13", "F01", "Ctrl-", "Alt-", "Shift-", "Ctrl-1",
                             "Alt-Pad-5", "Ctrl-F13", "PgDnx"}) {
        EXPECT_FALSE(front::BiosKeyNamed(name).has_value()) << "'" << name << "'";
    }
}

TEST(BiosKeys, LetterScanCodesFollowTheUsLayout) {
    // The line editor maps Alt+letter back through these.
    const uint8_t expected[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                  0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                  0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    for (int i = 0; i < 26; ++i) {
        EXPECT_EQ(front::LetterScanCode(static_cast<char>('a' + i)), expected[i]) << char('a' + i);
        EXPECT_EQ(front::LetterScanCode(static_cast<char>('A' + i)), expected[i]) << char('A' + i);
    }
    // A digit is no letter and gives 0. On the digit row 0 comes after 9, so its code is 0x0B, not
    // 0x01.
    EXPECT_EQ(front::LetterScanCode('1'), 0);
    EXPECT_EQ(front::DigitScanCode('1'), 0x02);
    EXPECT_EQ(front::DigitScanCode('0'), 0x0B);
}

TEST(BiosKeys, EveryPrintableAsciiCharacterHasAKeyThatTypesIt) {
    for (int ch = 0x20; ch < 0x7F; ++ch) {
        const BiosKey key = front::CharacterKey(static_cast<uint8_t>(ch));
        EXPECT_EQ(key & 0xFF, ch) << char(ch);
        EXPECT_NE(key >> 8, 0) << char(ch);
    }
}

TEST(BiosKeys, CharacterKeysOfControlsAndTheUpperHalf) {
    // A key of its own wins over Ctrl with a letter: 0x0D is Enter, not Ctrl-m. 0x03 has no such
    // key and comes out as Ctrl-c, 0x2E03.
    EXPECT_EQ(front::CharacterKey(0x1B), 0x011B);
    EXPECT_EQ(front::CharacterKey(0x0D), 0x1C0D);
    EXPECT_EQ(front::CharacterKey(0x08), 0x0E08);
    EXPECT_EQ(front::CharacterKey(0x03), 0x2E03);
    // No key types a German umlaut on a US keyboard: the BIOS stores scan code 0.
    EXPECT_EQ(front::CharacterKey(0x84), 0x0084);
}

TEST(BiosKeys, KeyPairsOfTheCursorBlockWithModifiers) {
    using front::kModAlt;
    using front::kModCtrl;
    using front::kModShift;
    EXPECT_EQ(front::KeyPair(0x51, kModCtrl), 0x7600);
    EXPECT_EQ(front::KeyPair(0x49, kModCtrl), 0x8400);
    // Shift leaves the pair of the Up key as it is, so a reader can tell the two apart only by the
    // shift flags.
    EXPECT_EQ(front::KeyPair(0x48, kModShift), 0x4800);
    EXPECT_EQ(front::KeyPair(0x2E, kModCtrl | kModAlt), 0x2E00);  // Alt wins
    EXPECT_FALSE(front::KeyPair(0x02, kModCtrl).has_value());
    EXPECT_FALSE(front::KeyPair(0x1D).has_value());  // Ctrl alone
    EXPECT_FALSE(front::KeyPair(0xFF).has_value());
}

}  // namespace
