// The terminal's key decoder: byte sequences of an xterm-like terminal in, PC keys out.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "front/terminal/input.h"

namespace {

using front::HostKey;
using Kind = front::HostKey::Kind;

class TerminalInput : public testing::Test {
protected:
    void SetUp() override {
        decoder = front::NewKeyDecoder("xterm");
        ASSERT_NE(decoder.termkey, nullptr);
    }
    void TearDown() override { front::FreeKeyDecoder(&decoder); }

    // All keys the bytes give, a pending Esc forced at the end as the display's timeout would.
    std::vector<HostKey> Decode(const std::string& bytes) {
        EXPECT_EQ(front::FeedKeyBytes(&decoder, bytes.data(), bytes.size()), bytes.size());
        std::vector<HostKey> keys;
        while (auto key = front::NextTerminalKey(&decoder, false)) keys.push_back(*key);
        if (front::KeyBytesPending(&decoder)) {
            while (auto key = front::NextTerminalKey(&decoder, true)) keys.push_back(*key);
        }
        return keys;
    }

    front::KeyDecoder decoder;
};

HostKey Key(front::BiosKey key, bool alt = false) {
    return {.key = key, .alt = alt};
}

struct Case {
    const char* what;
    std::string bytes;
    HostKey key;
};

TEST_F(TerminalInput, XtermSequencesGiveTheBiosPairs) {
    const Case cases[] = {
        {"Up", "\x1b[A", Key(0x4800)},
        {"Up (application mode)", "\x1bOA", Key(0x4800)},
        {"Down", "\x1b[B", Key(0x5000)},
        {"Right", "\x1b[C", Key(0x4D00)},
        {"Left", "\x1b[D", Key(0x4B00)},
        {"Home", "\x1b[H", Key(0x4700)},
        {"Home (vt220)", "\x1b[1~", Key(0x4700)},
        {"End", "\x1b[F", Key(0x4F00)},
        {"End (application mode)", "\x1bOF", Key(0x4F00)},
        {"PgUp", "\x1b[5~", Key(0x4900)},
        {"PgDn", "\x1b[6~", Key(0x5100)},
        {"Ctrl-PgUp", "\x1b[5;5~", Key(0x8400)},
        {"Ctrl-PgDn", "\x1b[6;5~", Key(0x7600)},
        {"Ctrl-Home", "\x1b[1;5H", Key(0x7700)},
        {"Ctrl-End", "\x1b[1;5F", Key(0x7500)},
        {"Ctrl-Left", "\x1b[1;5D", Key(0x7300)},
        {"Ctrl-Right", "\x1b[1;5C", Key(0x7400)},
        {"Ins", "\x1b[2~", Key(0x5200)},
        {"Del", "\x1b[3~", Key(0x5300)},
        {"F1", "\x1bOP", Key(0x3B00)},
        {"F3", "\x1bOR", Key(0x3D00)},
        {"F7", "\x1b[18~", Key(0x4100)},
        {"F10", "\x1b[21~", Key(0x4400)},
        {"Shift-F1", "\x1b[1;2P", Key(0x5400)},
        {"Esc", "\x1b", Key(0x011B)},
        {"Enter", "\r", Key(0x1C0D)},
        {"Tab", "\t", Key(0x0F09)},
        {"Backspace (DEL)", "\x7f", Key(0x0E08)},
        {"Backspace (BS)", "\x08", Key(0x0E08)},
        {"Space", " ", Key(0x3920)},
        {"j", "j", Key(0x246A)},
        {"K", "K", Key(0x254B)},
        {"*", "*", Key(0x092A)},
        {"+", "+", Key(0x0D2B)},
        {"gray * (application keypad)", "\x1bOj", Key(0x372A)},
        {"gray + (application keypad)", "\x1bOk", Key(0x4E2B)},
        {"gray - (application keypad)", "\x1bOm", Key(0x4A2D)},
        {"gray / (application keypad)", "\x1bOo", Key(0xE02F)},
        {"Ctrl-A", "\x01", Key(0x1E01)},
        {"Ctrl-B", "\x02", Key(0x3002)},
        {"Ctrl-C", "\x03", Key(0x2E03)},
        {"Ctrl-F", "\x06", Key(0x2106)},
        {"Ctrl-N", "\x0e", Key(0x310E)},
        {"Ctrl-P", "\x10", Key(0x1910)},
        {"Ctrl-S", "\x13", Key(0x1F13)},
        {"Ctrl-U", "\x15", Key(0x1615)},
        {"Ctrl-W", "\x17", Key(0x1117)},
        {"Ctrl-Y", "\x19", Key(0x1519)},
        {"Alt-c (Esc prefix)",
         "\x1b"
         "c",
         Key(0x2E00, true)},
        {"Alt-C",
         "\x1b"
         "C",
         Key(0x2E00, true)},
        {"Alt-z", "\x1bz", Key(0x2C00, true)},
        {"Alt-1",
         "\x1b"
         "1",
         Key(0x7800, true)},
        {"a umlaut (UTF-8)", "\xc3\xa4", Key(0x0084)},
        {"light shade (UTF-8)", "\xe2\x96\x91", Key(0x00B0)},
        {"F12: Scroll Lock", "\x1b[24~", {.kind = Kind::ScrollLock}},
        {"F11: Print Screen", "\x1b[23~", {.kind = Kind::PrintScreen}},
        {"Ctrl-Z: suspend", "\x1a", {.kind = Kind::Suspend}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Decode(c.bytes), std::vector<HostKey>{c.key}) << c.what;
    }
}

TEST_F(TerminalInput, KeysWithoutAPcPairAreSkipped) {
    // The euro sign has no code page 437 character; a mouse report is no key.
    EXPECT_EQ(Decode("\xe2\x82\xac"
                     "j"),
              std::vector<HostKey>{Key(0x246A)});
    EXPECT_EQ(Decode("\x1b[M !!"
                     "k"),
              std::vector<HostKey>{Key(0x256B)});
}

// A mouse report's three bytes are raw: the last one may be 0x1B, which starts nothing. The
// "[M" after it are two characters, and the dropped sequence after them stays dropped (taken
// for a new report, its bytes reached libtermkey and crashed it).
TEST_F(TerminalInput, AMouseReportEndingInEscStartsNoSequence) {
    EXPECT_EQ(Decode("\x1b[M ;\x1b[M\x1b[&Ej"), Decode("[Mj"));
    EXPECT_EQ(Decode("[Mj").size(), 3u);
}

TEST_F(TerminalInput, EscWaitsForTheRestOfASequence) {
    const std::string esc = "\x1b";
    front::FeedKeyBytes(&decoder, esc.data(), 1);
    EXPECT_FALSE(front::NextTerminalKey(&decoder, false).has_value());
    EXPECT_TRUE(front::KeyBytesPending(&decoder));
    EXPECT_GT(front::KeyWaitMs(&decoder), 0);
    // The rest of an arrow key arrives in time: one key, not Esc and two characters.
    const std::string rest = "[B";
    front::FeedKeyBytes(&decoder, rest.data(), rest.size());
    EXPECT_EQ(front::NextTerminalKey(&decoder, false), Key(0x5000));
    EXPECT_FALSE(front::KeyBytesPending(&decoder));
    // A lone Esc is taken once the wait is over.
    front::FeedKeyBytes(&decoder, esc.data(), 1);
    EXPECT_FALSE(front::NextTerminalKey(&decoder, false).has_value());
    EXPECT_EQ(front::NextTerminalKey(&decoder, true), Key(0x011B));
}

TEST_F(TerminalInput, SeveralKeysInOneRead) {
    EXPECT_EQ(Decode("\x1b[6~\x1b[6~q\x1b"),
              (std::vector<HostKey>{Key(0x5100), Key(0x5100), Key(0x1071), Key(0x011B)}));
}

// A bracketed paste is told from typing: its characters come as keys of one paste, in their
// place among the keys typed around it, line ends and other controls left out; a second paste
// has a number of its own. The bytes after a paste wait until its keys are taken.
TEST_F(TerminalInput, ABracketedPasteComesAsTheKeysOfOnePaste) {
    const std::string bytes =
        std::string("j\x1b[200~ab\r\nc\x1b[6~\x1b[201~k") + "\x1b[200~\xc3\xa9\x1b[201~";
    std::vector<HostKey> keys;
    for (size_t fed = 0, rounds = 0; fed < bytes.size() && rounds < 10; ++rounds) {
        fed += front::FeedKeyBytes(&decoder, bytes.data() + fed, bytes.size() - fed);
        while (auto key = front::NextTerminalKey(&decoder, false)) keys.push_back(*key);
    }
    auto pasted = [](front::BiosKey key, unsigned paste) {
        return HostKey{.key = key, .paste = paste};
    };
    // The Esc sequence inside the paste is text: "[6~" typed.
    EXPECT_EQ(keys, (std::vector<HostKey>{Key(0x246A), pasted(0x1E61, 1), pasted(0x3062, 1),
                                          pasted(0x2E63, 1), pasted(0x1A5B, 1), pasted(0x0736, 1),
                                          pasted(0x297E, 1), Key(0x256B), pasted(0x0082, 2)}));
}

// Sequences any program can write to the terminal on which libtermkey reads outside its tables
// or hands back keys of garbage fields (the fuzz corpus keeps them as crash_* and garbage_*):
// they give no key, and the key typed after them comes through as it is.
TEST_F(TerminalInput, HostileCsiSequencesGiveNoKey) {
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"intermediate before a cursor final", "\x1b[&E"},
        {"space before a cursor final", "\x1b[ A"},
        {"space before the back-tab final", "\x1b[1 Z"},
        {"8-bit CSI with an intermediate", "\x9b&E"},
        {"Alt with a CSI of an intermediate", "\x1b\x1b[1 Z"},
        {"private marker before a cursor final", "\x1b[>1A"},
        {"private marker after a parameter", "\x1b[1?A"},
        {"CSI u without a code", "\x1b[;2u"},
        {"CSI u without parameters", "\x1b[u"},
        {"CSI ~ without parameters", "\x1b[~"},
        {"CSI 27 ~ without the character", "\x1b[27;5~"},
        {"too many parameters", "\x1b[1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1A"},
        {"a parameter too long to be a number", "\x1b[99999999999999999999999u"},
        {"SGR mouse report", "\x1b[<0;10;5M"},
        {"mode report", "\x1b[?2004$y"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Decode(c.bytes + "j"), std::vector<HostKey>{Key(0x246A)}) << c.what;
    }
}

// A UTF-8 character broken off by a sequence that is dropped: had its start reached libtermkey,
// libtermkey would have taken the bytes passed on after the drop as the character's rest (an
// 8-bit CSI's introducer, a mouse report's bytes; on one such input it handed back a key of
// garbage fields). The broken character gives nothing, and what follows it its own keys.
TEST_F(TerminalInput, ABrokenCharacterTakesNothingOfWhatFollows) {
    const struct {
        const char* what;
        std::string bytes;
        std::vector<HostKey> keys;
    } cases[] = {
        {"é broken by a hostile sequence, then 8-bit Up",
         "\xc3\x1b[&E\x9b"
         "A",
         {Key(0x4800)}},
        {"a three-byte character broken by Esc and a mouse report",
         "\xe5\x1b\x9b\x9bM\x1b[<A",
         {Key(0x1E41)}},
        {"é cut short by Up", "\xc3\x1b[A", {Key(0x4800)}},
        {"é whole", "\xc3\xa9", {Key(0x0082)}},
    };
    for (const auto& c : cases) {
        std::vector<HostKey> want = c.keys;
        want.push_back(Key(0x246A));
        EXPECT_EQ(Decode(c.bytes + "j"), want) << c.what;
    }
}

TEST_F(TerminalInput, AHostileSequenceSplitOverReadsIsHeldUntilItsEnd) {
    for (const char* part : {"\x1b", "[", "1", " ", "Z"}) {
        EXPECT_EQ(front::FeedKeyBytes(&decoder, part, 1), 1u);
        EXPECT_FALSE(front::NextTerminalKey(&decoder, false).has_value()) << part;
    }
    EXPECT_FALSE(front::KeyBytesPending(&decoder));
    EXPECT_EQ(Decode("k"), std::vector<HostKey>{Key(0x256B)});
}

// The wait runs out on a sequence without its end: its bytes come out as libtermkey takes them
// (Alt-[ and the characters), and nothing is left behind.
TEST_F(TerminalInput, ForcingTakesAHeldSequenceAsItStands) {
    const std::string start = "\x1b[1;";
    front::FeedKeyBytes(&decoder, start.data(), start.size());
    EXPECT_FALSE(front::NextTerminalKey(&decoder, false).has_value());
    EXPECT_TRUE(front::KeyBytesPending(&decoder));
    std::vector<HostKey> keys;
    while (auto key = front::NextTerminalKey(&decoder, true)) keys.push_back(*key);
    EXPECT_EQ(keys, (std::vector<HostKey>{Key(0x1A00, true), Key(0x0231), Key(0x273B)}));
    EXPECT_FALSE(front::KeyBytesPending(&decoder));
    EXPECT_EQ(Decode("\x1b[B"), std::vector<HostKey>{Key(0x5000)});
}

// A run of Escs, however long, reaching libtermkey whole made it recurse once per Esc and then
// slide its buffer under the recursion: reads and writes outside its buffer (a paste of 130 Escs
// and "OP" crashed the program). A run gives what two Escs give, and the decoder goes on.
TEST_F(TerminalInput, ARunOfEscsIsOneKeyAndBreaksNothing) {
    const std::string a127(127, 'a');
    const struct {
        const char* what;
        std::string run;   // the Escs and what comes before them
        std::string tail;  // what ends the run
        std::string same;  // what gives the same keys
    } cases[] = {
        {"130 Escs and F1", std::string(130, '\x1b'), "OP", "\x1b\x1bOP"},
        {"255 Escs and Up (application mode)", std::string(255, '\x1b'), "OA", "\x1b\x1bOA"},
        {"130 Escs and Up", std::string(130, '\x1b'), "[A", "\x1b\x1b[A"},
        {"130 Escs and O", std::string(130, '\x1b'), "O", "\x1b\x1bO"},
        {"1000 Escs alone", std::string(1000, '\x1b'), "", "\x1b\x1b"},
        {"three Escs and O past the middle of libtermkey's buffer", a127 + "\x1b\x1b\x1b", "O",
         a127 + "\x1b\x1bO"},
    };
    for (const auto& c : cases) {
        const std::vector<HostKey> want = Decode(c.same);
        EXPECT_EQ(Decode(c.run + c.tail), want) << c.what;
        EXPECT_EQ(Decode("j"), std::vector<HostKey>{Key(0x246A)}) << c.what;
    }
}

TEST_F(TerminalInput, SequencesOfOtherFormsStillGiveTheirKeys) {
    const struct {
        const char* what;
        std::string bytes;
        std::string same;  // the xterm form of the same key
    } cases[] = {
        {"8-bit CSI Up",
         "\x9b"
         "A",
         "\x1b[A"},
        {"Alt-Up as Esc and Up", "\x1b\x1b[A", "\x1b[1;3A"},
        {"rxvt Shift-Home", "\x1b[7$", "\x1b[1;2H"},
        {"rxvt Shift-PgDn", "\x1b[6$", "\x1b[6;2~"},
        {"modified key in xterm's other form", "\x1b[27;5;106~", "\x0a"},
        {"CSI u", "\x1b[106;5u", "\x0a"},
        {"a character whose UTF-8 holds 0x9B", "\xe2\x95\x9b", "\xe2\x95\x9b"},
    };
    for (const auto& c : cases) {
        const std::vector<HostKey> want = Decode(c.same);
        ASSERT_EQ(want.size(), 1u) << c.what;
        EXPECT_EQ(Decode(c.bytes), want) << c.what;
    }
    EXPECT_EQ(Decode("\xe2\x95\x9b"), std::vector<HostKey>{Key(0x00BE)});
}

// ---- The mouse wheel --------------------------------------------------------------------------

// Feeds as the display does: a notch of the wheel stops the feeding until the keys before it
// and the notch itself are taken, then the rest follows.
std::vector<HostKey> DecodeAsTheDisplay(front::KeyDecoder* decoder, const std::string& bytes) {
    std::vector<HostKey> keys;
    size_t fed = 0;
    while (fed < bytes.size()) {
        const size_t took = front::FeedKeyBytes(decoder, bytes.data() + fed, bytes.size() - fed);
        fed += took;
        while (auto key = front::NextTerminalKey(decoder, false)) keys.push_back(*key);
        if (took == 0) break;
    }
    if (front::KeyBytesPending(decoder)) {
        while (auto key = front::NextTerminalKey(decoder, true)) keys.push_back(*key);
    }
    return keys;
}

HostKey Wheel(front::WheelTurn turn) {
    return {.kind = Kind::Wheel, .turn = turn};
}

TEST_F(TerminalInput, MouseReportsOfTheWheelGiveItsNotches) {
    const std::string old = "\x1b[M";  // the older form: button + 32, column + 32, row + 32
    const struct {
        const char* what;
        std::string bytes;
        std::vector<HostKey> keys;
    } cases[] = {
        {"up", "\x1b[<64;10;5M", {Wheel(front::WheelTurn::Up)}},
        {"down", "\x1b[<65;80;24M", {Wheel(front::WheelTurn::Down)}},
        {"Shift-up turns left", "\x1b[<68;1;1M", {Wheel(front::WheelTurn::Left)}},
        {"Shift-down turns right", "\x1b[<69;1;1M", {Wheel(front::WheelTurn::Right)}},
        {"the horizontal wheel",
         "\x1b[<66;1;1M\x1b[<67;1;1M",
         {Wheel(front::WheelTurn::Left), Wheel(front::WheelTurn::Right)}},
        {"Ctrl and Alt change nothing",
         "\x1b[<81;1;1M\x1b[<72;1;1M",
         {Wheel(front::WheelTurn::Down), Wheel(front::WheelTurn::Up)}},
        {"8-bit CSI", "\x9b<65;2;2M", {Wheel(front::WheelTurn::Down)}},
        {"a release is no notch", "\x1b[<65;1;1m", {}},
        {"a click is no notch", "\x1b[<0;1;1M\x1b[<0;1;1m", {}},
        {"a move with a button held is no notch", "\x1b[<96;1;1M", {}},
        {"too few numbers", "\x1b[<65;1M", {}},
        {"too long to be a report", "\x1b[<65;1111111111;11111111111111111M", {}},
        {"the older form, down and up",
         old + "a!!" + old + "`!!",
         {Wheel(front::WheelTurn::Down), Wheel(front::WheelTurn::Up)}},
        {"the older form with Shift", old + "d!!", {Wheel(front::WheelTurn::Left)}},
    };
    for (const auto& c : cases) {
        std::vector<HostKey> want = c.keys;
        want.push_back(Key(0x246A));
        EXPECT_EQ(DecodeAsTheDisplay(&decoder, c.bytes + "j"), want) << c.what;
    }
}

// Notches and keys come out in the order they were read, however many share a read.
TEST_F(TerminalInput, NotchesKeepTheirPlaceAmongTheKeys) {
    const std::string down = "\x1b[<65;1;1M";
    EXPECT_EQ(DecodeAsTheDisplay(&decoder, "j" + down + down + "\x1b[6~" + down + "k"),
              (std::vector<HostKey>{Key(0x246A), Wheel(front::WheelTurn::Down),
                                    Wheel(front::WheelTurn::Down), Key(0x5100),
                                    Wheel(front::WheelTurn::Down), Key(0x256B)}));
}

TEST_F(TerminalInput, AReportSplitOverReadsWaitsForItsEnd) {
    for (const char* part : {"\x1b", "[", "<", "6", "5;3", ";4"}) {
        EXPECT_EQ(front::FeedKeyBytes(&decoder, part, std::strlen(part)), std::strlen(part));
        EXPECT_FALSE(front::NextTerminalKey(&decoder, false).has_value()) << part;
        EXPECT_TRUE(front::KeyBytesPending(&decoder)) << part;
    }
    EXPECT_EQ(DecodeAsTheDisplay(&decoder, "M"),
              std::vector<HostKey>{Wheel(front::WheelTurn::Down)});
    // Cut short, a report is dropped whole when the wait runs out: none of it is a key.
    EXPECT_EQ(DecodeAsTheDisplay(&decoder, "\x1b[<65;3"), std::vector<HostKey>{});
    EXPECT_FALSE(front::KeyBytesPending(&decoder));
    EXPECT_EQ(DecodeAsTheDisplay(&decoder, "k"), std::vector<HostKey>{Key(0x256B)});
}

}  // namespace
