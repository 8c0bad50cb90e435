// The window's keyboard: SDL key and text events in, PC keys out.
#include "front/window/window_keys.h"

#include <gtest/gtest.h>

#include <variant>
#include <vector>

namespace {

using front::HostKey;
using Kind = front::HostKey::Kind;

// Plays batches of SDL events into a fresh WindowKeyboard and compares the keys that come out. An
// expected key holds the scan code in its high byte and the character in its low byte, so j is
// 0x246A: 0x24 for the key, 0x6A for the letter. Down and Text are the two events of a batch; Keys
// sends them in order and then closes the batch, and the table test checks its whole output. The
// last test asks for scan codes directly, without a keyboard.
struct Down {
    SDL_Scancode scancode;
    uint16_t mod = KMOD_NONE;
};
struct Text {
    const char* utf8;
};
using Event = std::variant<Down, Text>;

// One batch of events as SDL delivers them, then the end of the batch.
std::vector<HostKey> Keys(const std::vector<Event>& events) {
    front::WindowKeyboard kb;
    std::vector<HostKey> out;
    for (const Event& e : events) {
        // get_if gives null for a Text. A third kind of event would end in the else branch, where
        // std::get throws.
        if (auto* d = std::get_if<Down>(&e)) {
            front::WindowKeyDown(&kb, d->scancode, d->mod, &out);
        } else {
            front::WindowTextInput(&kb, std::get<Text>(e).utf8, &out);
        }
    }
    // The same press of Q with right Alt gives 0x1040 when the text @ follows and 0x1000 with alt
    // set when none does, so the keyboard must be told that no more text is coming.
    front::WindowEventsDone(&kb, &out);
    return out;
}

// Leaves kind at its default; the rows for Scroll Lock and Print Screen set kind instead and give
// no key code.
HostKey Key(front::BiosKey key, bool alt = false) {
    return {.key = key, .alt = alt};
}

// An empty keys means that the batch must produce nothing.
struct Case {
    const char* what;
    std::vector<Event> events;
    std::vector<HostKey> keys;
};

TEST(WindowKeys, EventsGiveThePcKeys) {
    // In plain typing the low byte comes from the text: ü on the [ key gives 0x81, its code page
    // 437 character, with scan code 0x1A. Ctrl with a letter gives the letter's place in the
    // alphabet, 0x13 for S, the 19th. The scan code tells equal characters apart: * is 0x372A from
    // the keypad and 0x092A from Shift-8.
    const Case cases[] = {
        {"j", {Down{SDL_SCANCODE_J}, Text{"j"}}, {Key(0x246A)}},
        {"Shift-J", {Down{SDL_SCANCODE_J, KMOD_LSHIFT}, Text{"J"}}, {Key(0x244A)}},
        {"Alt-c", {Down{SDL_SCANCODE_C, KMOD_LALT}}, {Key(0x2E00, true)}},
        {"Alt-c with a text event",
         {Down{SDL_SCANCODE_C, KMOD_LALT}, Text{"c"}},
         {Key(0x2E00, true)}},
        {"Ctrl-S", {Down{SDL_SCANCODE_S, KMOD_LCTRL}}, {Key(0x1F13)}},
        {"Ctrl-W", {Down{SDL_SCANCODE_W, KMOD_RCTRL}}, {Key(0x1117)}},
        {"AltGr-Q types @ (German layout)",
         {Down{SDL_SCANCODE_RALT, KMOD_RALT}, Down{SDL_SCANCODE_Q, KMOD_RALT}, Text{"@"}},
         {Key(0x1040)}},
        {"right Alt without text is Alt", {Down{SDL_SCANCODE_Q, KMOD_RALT}}, {Key(0x1000, true)}},
        {"u umlaut on the [ key",
         {Down{SDL_SCANCODE_LEFTBRACKET}, Text{"\xc3\xbc"}},
         {Key(0x1A81)}},
        {"PgDn", {Down{SDL_SCANCODE_PAGEDOWN}}, {Key(0x5100)}},
        {"Ctrl-PgDn", {Down{SDL_SCANCODE_PAGEDOWN, KMOD_LCTRL}}, {Key(0x7600)}},
        {"Ctrl-PgUp", {Down{SDL_SCANCODE_PAGEUP, KMOD_LCTRL}}, {Key(0x8400)}},
        {"Ctrl-Left", {Down{SDL_SCANCODE_LEFT, KMOD_LCTRL}}, {Key(0x7300)}},
        {"Ctrl-Right", {Down{SDL_SCANCODE_RIGHT, KMOD_LCTRL}}, {Key(0x7400)}},
        {"Ctrl-Home", {Down{SDL_SCANCODE_HOME, KMOD_LCTRL}}, {Key(0x7700)}},
        {"Ctrl-End", {Down{SDL_SCANCODE_END, KMOD_LCTRL}}, {Key(0x7500)}},
        {"Up", {Down{SDL_SCANCODE_UP}}, {Key(0x4800)}},
        {"Ins", {Down{SDL_SCANCODE_INSERT}}, {Key(0x5200)}},
        {"Del", {Down{SDL_SCANCODE_DELETE}}, {Key(0x5300)}},
        {"Esc", {Down{SDL_SCANCODE_ESCAPE}}, {Key(0x011B)}},
        {"Enter", {Down{SDL_SCANCODE_RETURN}}, {Key(0x1C0D)}},
        {"Backspace", {Down{SDL_SCANCODE_BACKSPACE}}, {Key(0x0E08)}},
        {"Tab", {Down{SDL_SCANCODE_TAB}}, {Key(0x0F09)}},
        {"Space", {Down{SDL_SCANCODE_SPACE}, Text{" "}}, {Key(0x3920)}},
        {"F1", {Down{SDL_SCANCODE_F1}}, {Key(0x3B00)}},
        {"F3", {Down{SDL_SCANCODE_F3}}, {Key(0x3D00)}},
        {"F7", {Down{SDL_SCANCODE_F7}}, {Key(0x4100)}},
        {"Shift-F1", {Down{SDL_SCANCODE_F1, KMOD_LSHIFT}}, {Key(0x5400)}},
        {"gray *", {Down{SDL_SCANCODE_KP_MULTIPLY}, Text{"*"}}, {Key(0x372A)}},
        {"gray /", {Down{SDL_SCANCODE_KP_DIVIDE}, Text{"/"}}, {Key(0xE02F)}},
        {"gray +", {Down{SDL_SCANCODE_KP_PLUS}, Text{"+"}}, {Key(0x4E2B)}},
        {"gray -", {Down{SDL_SCANCODE_KP_MINUS}, Text{"-"}}, {Key(0x4A2D)}},
        {"gray Enter", {Down{SDL_SCANCODE_KP_ENTER}}, {Key(0x1C0D)}},
        {"* of Shift-8", {Down{SDL_SCANCODE_8, KMOD_LSHIFT}, Text{"*"}}, {Key(0x092A)}},
        {"keypad 7 with Num Lock", {Down{SDL_SCANCODE_KP_7, KMOD_NUM}, Text{"7"}}, {Key(0x4737)}},
        {"keypad 7 without Num Lock is Home", {Down{SDL_SCANCODE_KP_7}}, {Key(0x4700)}},
        {"Scroll Lock", {Down{SDL_SCANCODE_SCROLLLOCK}}, {{.kind = Kind::ScrollLock}}},
        {"F12 for Scroll Lock", {Down{SDL_SCANCODE_F12}}, {{.kind = Kind::ScrollLock}}},
        {"Print Screen", {Down{SDL_SCANCODE_PRINTSCREEN}}, {{.kind = Kind::PrintScreen}}},
        {"F11 for Print Screen", {Down{SDL_SCANCODE_F11}}, {{.kind = Kind::PrintScreen}}},
        {"a modifier alone", {Down{SDL_SCANCODE_LSHIFT, KMOD_LSHIFT}}, {}},
        {"the euro sign has no code page 437 character",
         {Down{SDL_SCANCODE_E, KMOD_RALT}, Text{"\xe2\x82\xac"}},
         {}},
        {"two keys in one batch",
         {Down{SDL_SCANCODE_J}, Text{"j"}, Down{SDL_SCANCODE_K}, Text{"k"}},
         {Key(0x246A), Key(0x256B)}},
        {"a key that typed nothing before the next",
         {Down{SDL_SCANCODE_J}, Down{SDL_SCANCODE_K}, Text{"k"}},
         {Key(0x246A), Key(0x256B)}},
    };
    // Whole lists are compared, so a missing, extra or misplaced key fails the row, and the
    // remaining rows still run.
    for (const Case& c : cases) EXPECT_EQ(Keys(c.events), c.keys) << c.what;
}

TEST(WindowKeys, ScanCodesOfTheMainBlock) {
    EXPECT_EQ(front::PcScanCode(SDL_SCANCODE_A), 0x1E);
    EXPECT_EQ(front::PcScanCode(SDL_SCANCODE_Z), 0x2C);
    EXPECT_EQ(front::PcScanCode(SDL_SCANCODE_1), 0x02);
    EXPECT_EQ(front::PcScanCode(SDL_SCANCODE_0), 0x0B);
    // The function keys run on without a gap: 0x3B for F1 plus 9 is 0x44.
    EXPECT_EQ(front::PcScanCode(SDL_SCANCODE_F10), 0x44);
    EXPECT_EQ(front::PcScanCode(SDL_SCANCODE_GRAVE), 0x29);
    // 0 is the answer for a key that has no PC scan code to give here, a modifier included.
    EXPECT_EQ(front::PcScanCode(SDL_SCANCODE_LCTRL), 0);
    EXPECT_EQ(front::PcScanCode(SDL_SCANCODE_APPLICATION), 0);
}

}  // namespace
