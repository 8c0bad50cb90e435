/*
 * Feeds short key scripts to the parser and compares the events that come back, frame by frame,
 * with lists written out by hand. Scripts that should parse go through one helper, which reports
 * the parser's error text if they do not; the faulty ones call the parser directly and look at its
 * message. Expected key values hold the scan code in the high byte and the character in the low
 * one, so 0x246A is scan code 0x24 with 'j'.
 */
#include "front/script/keyscript.h"

#include <gtest/gtest.h>

namespace {

using front::KeyEvent;
using Kind = front::HostKey::Kind;

KeyEvent Key(uint64_t frame, front::BiosKey key, bool alt = false) {
    return {.frame = frame, .input = {.kind = Kind::Key, .key = key, .alt = alt}};
}

// A failed parse is recorded as a test failure and gives an empty list, so the caller's comparison
// still runs; a check for an empty result cannot pass unnoticed on an error.
std::vector<KeyEvent> Parse(const char* script) {
    std::string error;
    auto events = front::ParseKeyScript(script, &error);
    EXPECT_TRUE(events.has_value()) << script << ": " << error;
    return events.value_or(std::vector<KeyEvent>{});
}

TEST(KeyScript, TimesAbsoluteRelativeAndImplicit) {
    // A relative time counts from the event before it: 70 + 140 = 210.
    EXPECT_EQ(Parse("@70 PgDn @+140 Esc"), (std::vector{Key(70, 0x5100), Key(210, 0x011B)}));
    // Without a time the first key falls on frame 1 and each later one a frame after the last; @10
    // moves that count, so the second k lands on 11.
    EXPECT_EQ(Parse("j j @10 k k"),
              (std::vector{Key(1, 0x246A), Key(2, 0x246A), Key(10, 0x256B), Key(11, 0x256B)}));
    // With no event before it, a relative time counts from frame 0.
    EXPECT_EQ(Parse("@+5 F7"), (std::vector{Key(5, 0x4100)}));
    // Two events may share a frame; only an earlier time is refused.
    EXPECT_EQ(Parse("@5 F7 @5 F3"), (std::vector{Key(5, 0x4100), Key(5, 0x3D00)}));
}

TEST(KeyScript, TextRepeatsRawKeysAndSpecialEvents) {
    EXPECT_EQ(Parse("@3 'aB '"), (std::vector{Key(3, 0x1E61), Key(4, 0x3042), Key(5, 0x3920)}));
    // The escaped quote is typed as a character and does not end the text: i, t, ' and s.
    EXPECT_EQ(Parse("'it\\'s'").size(), 4u);
    EXPECT_EQ(Parse("'\\\\'"), (std::vector{Key(1, 0x2B5C)}));
    // UTF-8 text types the code page 437 characters, with no scan code.
    EXPECT_EQ(Parse("'\xC3\xA4\xE2\x96\x91'"), (std::vector{Key(1, 0x0084), Key(2, 0x00B0)}));
    EXPECT_EQ(Parse("@10 Down*3"),
              (std::vector{Key(10, 0x5000), Key(11, 0x5000), Key(12, 0x5000)}));
    // Only the last star with a number is the repeat: Gray-**2 is the key Gray-* twice, and **2 is
    // the plain star twice.
    EXPECT_EQ(Parse("Gray-* Gray-**2 **2"),
              (std::vector{Key(1, 0x372A), Key(2, 0x372A), Key(3, 0x372A), Key(4, 0x092A),
                           Key(5, 0x092A)}));
    EXPECT_EQ(Parse("0x1234"), (std::vector{Key(1, 0x1234)}));
    EXPECT_EQ(Parse("@4 ScrollLock PrtSc printscreen"),
              (std::vector<KeyEvent>{{.frame = 4, .input = {.kind = Kind::ScrollLock}},
                                     {.frame = 5, .input = {.kind = Kind::PrintScreen}},
                                     {.frame = 6, .input = {.kind = Kind::PrintScreen}}}));
}

TEST(KeyScript, NotchesOfTheMouseWheel) {
    using front::WheelTurn;
    auto notch = [](uint64_t frame, WheelTurn turn) {
        return KeyEvent{.frame = frame, .input = {.kind = Kind::Wheel, .turn = turn}};
    };
    // A repeated notch takes a frame for each turn, 6 and 7 here, so WheelRight follows on 8.
    EXPECT_EQ(
        Parse("@4 WheelDown wheelup WheelLeft*2 WheelRight"),
        (std::vector{notch(4, WheelTurn::Down), notch(5, WheelTurn::Up), notch(6, WheelTurn::Left),
                     notch(7, WheelTurn::Left), notch(8, WheelTurn::Right)}));
}

TEST(KeyScript, AltKeysHoldTheAltFlag) {
    EXPECT_EQ(Parse("F7 Alt-c 'x'"),
              (std::vector{Key(1, 0x4100), Key(2, 0x2E00, true), Key(3, 0x2D78)}));
    // With Ctrl held as well, the flag stays false although the key has no character, as with
    // Alt-c.
    EXPECT_EQ(Parse("Ctrl-Alt-w"), (std::vector{Key(1, 0x1100, false)}));
}

TEST(KeyScript, CommentsAndSeparators) {
    // The comma only separates, and a comment runs to the end of its line.
    EXPECT_EQ(Parse("# start\n@70 PgDn, Esc # and out\n"),
              (std::vector{Key(70, 0x5100), Key(71, 0x011B)}));
    EXPECT_TRUE(Parse("").empty());
    EXPECT_TRUE(Parse("  # nothing\n").empty());
}

TEST(KeyScript, FaultsNameTheTokenAndColumn) {
    struct Case {
        const char* script;
        const char* message;
    };
    // Columns count from 1: in the first script Foo starts after five characters, hence column 6.
    const Case cases[] = {
        {"PgDn Foo", "column 6: unknown key 'Foo'"},
        {"@x Esc", "column 1: a time is @N or @+N frames, not '@x'"},
        {"@+ Esc", "not '@+'"},
        {"@100 j @50 k", "column 8: '@50' lies before the event before it"},
        {"@1 @2 j", "column 4: two times in a row"},
        {"j @5", "ends with a time and no key"},
        {"'abc", "column 1: the text has no closing quote"},
        {"''", "an empty text"},
        {"'a\\n'", "only \\' and \\\\ are escapes"},
        {"'\xE4'", "not valid UTF-8"},
        {"'\xE2\x82\xAC'", "a character code page 437 lacks"},  // the euro sign
        {"j*0", "a repeat is NAME*N, not 'j*0'"},
        {"j*x", "a repeat is NAME*N"},
        {"0x12G4", "a raw key is 0xHHHH"},
        {"Ctrl-1", "unknown key 'Ctrl-1'"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(front::ParseKeyScript(c.script, &error).has_value()) << c.script;
        // Searched for as a part of the error, so a case may give just the telling piece of it.
        EXPECT_NE(error.find(c.message), std::string::npos)
            << c.script << ": got \"" << error << "\"";
    }
}

}  // namespace
