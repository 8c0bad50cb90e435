// The keys pagers have, beyond the viewer's own: the last screenful, half pages, single rows,
// the search opened in a direction and repeated the other way, and the quit without the fades.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "base/program_state.h"
#include "search/search_state.h"
#include "viewer_run.h"

namespace {

using namespace drivertest;

constexpr uint16_t KEY_SLASH = 0x352F, KEY_QUESTION = 0x353F, KEY_BIG_G = 0x2247,
                   KEY_GREATER = 0x343E, KEY_D = 0x2064, KEY_U = 0x1675, KEY_E = 0x1265,
                   KEY_Q = 0x1071, KEY_BIG_Q = 0x1051, KEY_CTRL_END = 0x7500;
constexpr int STATUS_SPLIT = 383;

// Whether a screen row shows "line n" and nothing more of a number.
bool ShowsLine(const std::string& row, int n) {
    const std::string want = "line " + std::to_string(n);
    return row.compare(0, want.size(), want) == 0 &&
           (row.size() == want.size() || !std::isdigit(static_cast<uint8_t>(row[want.size()])));
}

class PagerCommands : public ViewerRun {
protected:
    void Open(const std::string& text) {
        path = WriteFile("text.txt", text);
        Boot(path);
        ResetSearchState();  // a search of the case before is not this one's last match
    }
    // Types text into the prompt, a key a frame from frame on; returns the frame after.
    uint64_t Type(uint64_t frame, const std::string& text) {
        for (char ch : text) KeyAt(frame++, static_cast<uint8_t>(ch));
        return frame;
    }
    std::string path;
};

TEST_F(PagerCommands, LastScreenfulPutsTheLastLineOnTheBottomTextRow) {
    for (uint16_t key : {KEY_BIG_G, KEY_GREATER}) {
        SCOPED_TRACE(key);
        Open(Lines(200));
        KeyAt(VIEWING, key);
        KeyAt(VIEWING + 20, KEY_ESC);
        ASSERT_EQ(Run(path), 0);
        const FrameRecord& r = Record(VIEWING + 10);
        EXPECT_TRUE(ShowsLine(r.textrow23, 200)) << r.textrow23;
        EXPECT_EQ(r.top, 200 - 23);
        EXPECT_EQ(r.statusrow.substr(statuscol, 7), "000180:") << "the fourth row's line";
    }
}

TEST_F(PagerCommands, CtrlEndStillLeavesTheLastLineOnTheMarginRow) {
    Open(Lines(200));
    KeyAt(VIEWING, KEY_CTRL_END);
    KeyAt(VIEWING + 20, KEY_ESC);
    ASSERT_EQ(Run(path), 0);
    EXPECT_EQ(Record(VIEWING + 10).top, 200 - 3);
}

TEST_F(PagerCommands, LastScreenfulKeepsTheColumnAndAShortTextShowsFromLineOne) {
    Open(Lines(200, 200));
    KeyAt(VIEWING, KEY_CTRL_RIGHT);  // four columns, smoothly
    KeyAt(VIEWING + 30, KEY_BIG_G);
    KeyAt(VIEWING + 50, KEY_ESC);
    ASSERT_EQ(Run(path), 0);
    EXPECT_EQ(Record(VIEWING + 45).hoff, 4);
    EXPECT_EQ(Record(VIEWING + 45).top, 177);

    Open(Lines(10));
    KeyAt(VIEWING, KEY_BIG_G);
    KeyAt(VIEWING + 20, KEY_ESC);
    ASSERT_EQ(Run(path), 0);
    EXPECT_EQ(Record(VIEWING + 10).top, 1);
    EXPECT_EQ(Record(VIEWING + 10).shownline, 1);
}

TEST_F(PagerCommands, RowAndHalfPageKeysMoveTheView) {
    struct {
        const char* title;
        std::vector<uint16_t> keys;
        int32_t top;  // after the keys, from line 1 on the top row
    } cases[] = {
        {"d: half the 24 text rows down", {KEY_D}, 13},
        {"d twice", {KEY_D, KEY_D}, 25},
        {"u after d d", {KEY_D, KEY_D, KEY_U}, 13},
        {"Enter: one row down", {KEY_ENTER}, 2},
        {"e: one row down", {KEY_E}, 2},
        {"j: one row down", {KEY_J}, 2},
        {"y after e e", {KEY_E, KEY_E, KEY_Y}, 2},
        {"k after Enter Enter", {KEY_ENTER, KEY_ENTER, KEY_K}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        Open(Lines(300));
        uint64_t f = VIEWING;
        for (uint16_t key : c.keys) {
            KeyAt(f, key);
            f += 30;  // a smooth row takes 8 frames
        }
        KeyAt(f, KEY_ESC);
        ASSERT_EQ(Run(path), 0);
        EXPECT_EQ(Record(f - 1).top, c.top);
    }
}

TEST_F(PagerCommands, SlashAndQuestionMarkOpenTheSearchInTheirDirection) {
    // Needles on lines 50, 100 and 150.
    std::string text;
    for (int i = 1; i <= 200; ++i)
        text += (i % 50 == 0 ? "needle " : "line ") + std::to_string(i) + "\n";
    struct {
        const char* title;
        uint16_t key;
        const char* strategy;
        int32_t found, again, reversed;  // the first match, after n, after N
    } cases[] = {
        {"/ forward from line 1", KEY_SLASH, "global forward ", 50, 100, 50},
        {"? backward from the end", KEY_QUESTION, "global backward", 200, 150, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        Open(text);
        KeyAt(VIEWING, c.key);
        uint64_t f = Type(VIEWING + 40, "needle");
        KeyAt(f, KEY_ENTER);
        int32_t found = 0, again = 0, reversed = 0;
        At(f + 60, [&] { found = LastMatch.line; });
        KeyAt(f + 80, KEY_N);
        At(f + 140, [&] { again = LastMatch.line; });
        KeyAt(f + 160, KEY_SHIFT_N);
        At(f + 220, [&] { reversed = LastMatch.line; });
        KeyAt(f + 230, KEY_ESC);
        ASSERT_EQ(Run(path), 0);
        const FrameRecord& panel = Record(VIEWING + 30);
        EXPECT_LT(panel.linecompare, STATUS_SPLIT) << "the panel is up";
        EXPECT_NE(panel.statusrow.find(std::string("strategy: ") + c.strategy), std::string::npos)
            << panel.statusrow;
        // ? from the end finds line 200's needle first: the last line, 200, is one.
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(again, c.again);
        EXPECT_EQ(reversed, c.reversed);
    }
}

TEST_F(PagerCommands, SlashDuringTheAutoScrollOnlyReversesIt) {
    Open(Lines(400));
    KeyAt(VIEWING, KEY_GRAY_STAR);
    KeyAt(VIEWING + 100, KEY_SLASH);
    KeyAt(VIEWING + 200, KEY_GRAY_STAR);
    KeyAt(VIEWING + 300, KEY_ESC);
    ASSERT_EQ(Run(path), 0);
    for (const FrameRecord& r : From(VIEWING, 300))
        ASSERT_EQ(r.linecompare, STATUS_SPLIT) << "no panel on frame " << r.number;
    const std::vector<int> p = Positions(VIEWING + 90, VIEWING + 190);
    EXPECT_GT(p[10], p[0]) << "down before the slash";
    EXPECT_LT(p.back(), p[20]) << "up after it";
}

TEST_F(PagerCommands, TheKeypadsSlashNeverOpensTheSearch) {
    constexpr uint16_t KEY_KEYPAD_SLASH = 0xE02F;  // as the enhanced keyboard stores it
    for (uint16_t key : {KEY_KEYPAD_SLASH, KEY_SLASH}) {
        SCOPED_TRACE(key);
        Open(Lines(100));
        KeyAt(VIEWING, key);
        KeyAt(VIEWING + 40, KEY_ESC);  // closes the panel, if one came up
        KeyAt(VIEWING + 80, KEY_ESC);
        ASSERT_EQ(Run(path), 0);
        EXPECT_EQ(Record(VIEWING + 30).linecompare < STATUS_SPLIT, key == KEY_SLASH);
    }
}

// The frames from the quit key to the program's end, and whether the user's palette is back.
struct Quit {
    int64_t frames;
    bool palette;
};

class QuitKeys : public PagerCommands {
protected:
    Quit QuitWith(uint16_t key, uint64_t frame) {
        Open(Lines(100));
        KeyAt(frame, key);
        EXPECT_EQ(Run(path), 0);
        EXPECT_FALSE(frames.empty());
        // The machine's state at the end is what its display is left showing.
        const pc::VgaRegisters regs = pc::Registers();
        return {static_cast<int64_t>(frames.back().number + 1) - static_cast<int64_t>(frame),
                std::memcmp(regs.dac, frames.front().dac, sizeof regs.dac) == 0};
    }
};

TEST_F(QuitKeys, QuitsAtOnceWhileEscFades) {
    const Quit esc = QuitWith(KEY_ESC, VIEWING);
    const Quit q = QuitWith(KEY_Q, VIEWING);
    const Quit bigq = QuitWith(KEY_BIG_Q, VIEWING);
    EXPECT_GE(esc.frames, 40) << "Esc fades the viewer out and the user's screen in";
    EXPECT_LE(q.frames, 2);
    EXPECT_LE(bigq.frames, 2);
    EXPECT_TRUE(esc.palette);
    EXPECT_TRUE(q.palette) << "the user's palette is back without the fade";
    EXPECT_TRUE(bigq.palette);
}

TEST_F(QuitKeys, QuitsAtOnceDuringTheFadeIn) {
    // Frame 30 is within the fade-out of the user's screen and the fade-in of the viewer.
    const Quit q = QuitWith(KEY_Q, 30);
    EXPECT_LE(q.frames, 2);
    EXPECT_TRUE(q.palette);
}

}  // namespace
