// The line editor on the virtual PC: keys go into the BIOS keyboard buffer one frame after
// another, and the field is read back from video memory.
#include "editor/line_editor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "display/console.h"
#include "editor/history.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "support/keys.h"

namespace {

constexpr int FIELD_COL = 13, FIELD_ROW = 3;
constexpr uint64_t kKeyGap = 10;

struct Key {
    uint16_t code;
    bool alt = false;
};

Key Alt(uint8_t scan) {
    return Key{static_cast<uint16_t>(scan << 8), true};
}

std::vector<Key> Typed(const std::string& text) {
    std::vector<Key> keys;
    for (unsigned char ch : text) keys.push_back(Key{ch});
    return keys;
}

std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<char> handled;
char Handler(char letter) {
    handled.push_back(letter);
    return 0;
}

class LineEditor : public testing::Test {
protected:
    void SetUp() override {
        pc::Boot(pc::Settings{.virtualclock = true}, "");
        handled.clear();
        beepframes = 0;
        pc::OnFrame([this](const pc::Frame&) {
            if (pc::SpeakerOn()) ++beepframes;
        });
        gotoxy(FIELD_COL, FIELD_ROW);
        textattr(0x56);
        shape = BiosGetCursorShape();
    }
    void TearDown() override {
        pc::OnFrame(nullptr);
        if (history) destroy(history, 1);
    }

    // Runs the editor on the keys, one every ten frames, so that a beep (100 ms, seven frames)
    // is over before the next key comes; cols[i] is the cursor column before key i, and the
    // last entry the column after the editor returned.
    std::optional<std::string> Run(const std::vector<Key>& keys, uint8_t width = 20,
                                   const char* allowed = nullptr) {
        std::string all;
        for (int ch = 0x20; ch <= 0xFF; ++ch) all += static_cast<char>(ch);
        cols.clear();
        uint64_t frame = pc::FrameCount() + 1;
        for (const Key& key : keys) {
            pc::ScheduleAt(frame, [this, key] {
                cols.push_back(wherex());
                if (key.alt) {
                    pc::SetShiftFlags(KF_ALT, 0);
                } else {
                    pc::SetShiftFlags(0, KF_ALT);
                }
                pc::PushKey(key.code);
            });
            frame += kKeyGap;
        }
        char* text = Eingabe(width, allowed ? allowed : all.c_str(), history, "cwars", Handler, 1);
        pc::SetShiftFlags(0, KF_ALT);
        cols.push_back(wherex());
        if (text == nullptr) return std::nullopt;
        std::string out = text;
        farfree(text);
        return out;
    }

    // The characters shown in the field.
    std::string Shown(int n) const {
        const uint8_t* video = pc::VideoMemory();
        std::string out;
        for (int i = 0; i < n; ++i) {
            out += static_cast<char>(video[(FIELD_ROW - 1) * 160 + (FIELD_COL - 1 + i) * 2]);
        }
        return out;
    }

    void MakeHistory(std::initializer_list<const char*> texts) {
        history = NewTHistory(nullptr, 10);
        for (const char* t : texts) {
            ResetBrowse(history);
            Add(history, t);
        }
    }

    std::vector<int> cols;
    int beepframes = 0;
    uint16_t shape = 0;
    THistory* history = nullptr;
};

TEST_F(LineEditor, TypedTextIsShownAndReturned) {
    MakeHistory({});
    EXPECT_EQ(Run(Typed("hello") + std::vector<Key>{{KEY_ENTER}}), "hello");
    EXPECT_EQ(Shown(6), "hello ");
    EXPECT_EQ(pc::VideoMemory()[(FIELD_ROW - 1) * 160 + (FIELD_COL - 1) * 2 + 1], 0x56);
    EXPECT_EQ(Find(history, "hello"), 0);
    EXPECT_EQ(beepframes, 0);
}

TEST_F(LineEditor, FullFieldRefusesInsertButOverwriteReplaces) {
    // Insert mode: neither at the end nor in the middle does a sixth character go in.
    EXPECT_EQ(Run(Typed("abcde") + std::vector<Key>{{'x'}, {KEY_HOME}, {'y'}, {KEY_ENTER}}, 5),
              "abcde");
    EXPECT_GT(beepframes, 0);
    // Overwrite mode replaces anywhere before the end, but appends nothing at the field's end.
    beepframes = 0;
    gotoxy(FIELD_COL, FIELD_ROW);
    EXPECT_EQ(Run(Typed("abcde") +
                      std::vector<Key>{{KEY_INS}, {KEY_HOME}, {'x'}, {KEY_END}, {'y'}, {KEY_ENTER}},
                  5),
              "xbcde");
    EXPECT_GT(beepframes, 0);
    EXPECT_EQ(Shown(5), "xbcde");
}

TEST_F(LineEditor, InsertInTheMiddleShiftsTheRest) {
    EXPECT_EQ(Run(Typed("ac") + std::vector<Key>{{KEY_LEFT}, {'b'}, {KEY_ENTER}}), "abc");
    EXPECT_EQ(Shown(3), "abc");
    EXPECT_EQ(cols.back(), FIELD_COL + 2);  // just after the inserted character
}

TEST_F(LineEditor, BackspaceAndDelete) {
    EXPECT_EQ(
        Run(Typed("abcd") +
            std::vector<Key>{{KEY_LEFT}, {KEY_LEFT}, {KEY_BACKSPACE}, {KEY_DEL}, {KEY_ENTER}}),
        "ad");
    EXPECT_EQ(Shown(4), "ad  ");
    gotoxy(FIELD_COL, FIELD_ROW);
    EXPECT_EQ(Run(Typed("abc") + std::vector<Key>{{KEY_BACKSPACE}, {KEY_ENTER}}), "ab");
    EXPECT_EQ(Shown(3), "ab ");
    // At the field's start Backspace beeps; at the text's end Del does nothing, silently.
    gotoxy(FIELD_COL, FIELD_ROW);
    beepframes = 0;
    EXPECT_EQ(Run(Typed("ab") + std::vector<Key>{{KEY_DEL}, {KEY_ENTER}}), "ab");
    EXPECT_EQ(beepframes, 0);
    EXPECT_EQ(Run(Typed("ab") + std::vector<Key>{{KEY_HOME}, {KEY_BACKSPACE}, {KEY_ENTER}}), "ab");
    EXPECT_GT(beepframes, 0);
}

TEST_F(LineEditor, WordMovesOverTwoBlanks) {
    const std::vector<Key> keys =
        Typed("foo  bar") + std::vector<Key>{{KEY_CTRL_LEFT},  {KEY_CTRL_LEFT},  {KEY_CTRL_LEFT},
                                             {KEY_CTRL_RIGHT}, {KEY_CTRL_RIGHT}, {KEY_ENTER}};
    EXPECT_EQ(Run(keys), "foo  bar");
    // cols[8] is before the first Ctrl-Left (at the end), then after each word key.
    const std::vector<int> moves(cols.begin() + 9, cols.end() - 1);
    EXPECT_EQ(moves, (std::vector<int>{FIELD_COL + 5, FIELD_COL, FIELD_COL, FIELD_COL + 5,
                                       FIELD_COL + 8}));
    EXPECT_GT(beepframes, 0);  // the third Ctrl-Left, at position 0
}

TEST_F(LineEditor, WordCharacters) {
    struct Case {
        const char* text;
        int wordstart;  // position after one Ctrl-Left from the end
    };
    const Case cases[] = {
        {"ab-cd", 3},
        {"ab.cd", 3},
        {"ab_cd", 3},
        {"ab\x84\xE1\x82", 0},  // ä ß é belong to the word
        {"ab\x8B"
         "cd",
         3},  // ï does not
        {"ab\x98"
         "cd",
         3},  // nor ÿ
        {"x \x8E\x99\x9A\x94\x81\xA4\xA5\x87\x80", 2},
    };
    for (const Case& c : cases) {
        gotoxy(FIELD_COL, FIELD_ROW);
        EXPECT_EQ(Run(Typed(c.text) + std::vector<Key>{{KEY_CTRL_LEFT}, {KEY_ENTER}}), c.text);
        EXPECT_EQ(cols.back(), FIELD_COL + c.wordstart) << c.text;
    }
}

TEST_F(LineEditor, AltLettersGoToTheHandlerOnlyWhenListed) {
    const std::vector<Key> keys = Typed("ab") + std::vector<Key>{Alt(0x2E), {'c'}, {KEY_ENTER}};
    EXPECT_EQ(Run(keys), "abc");  // Alt+C
    EXPECT_EQ(handled, (std::vector<char>{'c'}));
    EXPECT_EQ(beepframes, 0);

    handled.clear();
    gotoxy(FIELD_COL, FIELD_ROW);
    EXPECT_EQ(Run(Typed("ab") + std::vector<Key>{Alt(0x10), {KEY_ENTER}}), "ab");  // Alt+Q
    EXPECT_TRUE(handled.empty());
    EXPECT_GT(beepframes, 0);

    beepframes = 0;
    gotoxy(FIELD_COL, FIELD_ROW);
    EXPECT_EQ(Run(Typed("ab") + std::vector<Key>{Alt(0x78), {KEY_ENTER}}), "ab");  // Alt+1
    EXPECT_TRUE(handled.empty());
    EXPECT_GT(beepframes, 0);

    // The letter's scan code without Alt held is no command either.
    beepframes = 0;
    gotoxy(FIELD_COL, FIELD_ROW);
    EXPECT_EQ(Run(Typed("ab") + std::vector<Key>{{0x2E00}, {KEY_ENTER}}), "ab");
    EXPECT_TRUE(handled.empty());
    EXPECT_GT(beepframes, 0);
}

TEST_F(LineEditor, CursorShapeComesBackAfterOverwrite) {
    std::vector<uint16_t> during;
    for (uint16_t last : {KEY_ESC, KEY_ENTER}) {
        gotoxy(FIELD_COL, FIELD_ROW);
        const uint64_t frame = pc::FrameCount();
        pc::ScheduleAt(frame + 1 + 2 * kKeyGap, [&] { during.push_back(BiosGetCursorShape()); });
        Run(std::vector<Key>{{'a'}, {KEY_INS}, {'b'}, {last}});
        EXPECT_EQ(BiosGetCursorShape(), shape);
    }
    EXPECT_EQ(during, (std::vector<uint16_t>{0x0407, 0x0407}));
    EXPECT_NE(shape, 0x0407);
}

TEST_F(LineEditor, RecallIsCutToTheFieldWidth) {
    MakeHistory({"abcdefghij"});
    EXPECT_EQ(Run(std::vector<Key>{{KEY_UP}, {KEY_ENTER}}, 5), "abcde");
    EXPECT_EQ(Shown(6), "abcde ");
    EXPECT_EQ(Count(history), 1);
    EXPECT_EQ(Find(history, "abcde"), 0);
}

TEST_F(LineEditor, RecallWalksTheHistoryAndOverwritesLongerText) {
    MakeHistory({"one", "two", "three"});
    EXPECT_EQ(Run(std::vector<Key>{{KEY_UP}, {KEY_UP}, {KEY_ENTER}}), "two");
    EXPECT_EQ(Shown(5), "two  ");  // the rest of "three" is blanked
    EXPECT_EQ(cols.back(), FIELD_COL + 3);
    Older(history);  // the newest is now "two"
    EXPECT_STREQ(Newer(history), nullptr);
    ResetBrowse(history);
    EXPECT_STREQ(Older(history), "two");
    EXPECT_STREQ(Older(history), "three");
    EXPECT_STREQ(Older(history), "one");
}

TEST_F(LineEditor, EscapeReturnsNothingAndLeavesTheHistory) {
    MakeHistory({"one", "two"});
    EXPECT_EQ(Run(Typed("three") + std::vector<Key>{{KEY_ESC}}), std::nullopt);
    EXPECT_EQ(Count(history), 2);
    EXPECT_EQ(Find(history, "three"), -1);
    EXPECT_EQ(Run(Typed("four") + std::vector<Key>{{KEY_CTRL_C}}), std::nullopt);
    EXPECT_EQ(Count(history), 2);
    // Browsing began inside the editor and was ended by Esc: Up starts at the newest again.
    EXPECT_EQ(Run(std::vector<Key>{{KEY_UP}, {KEY_UP}, {KEY_ESC}}), std::nullopt);
    EXPECT_STREQ(Older(history), "two");
}

TEST_F(LineEditor, DownWithoutUpClearsTheField) {
    MakeHistory({"one"});
    EXPECT_EQ(Run(Typed("abc") + std::vector<Key>{{KEY_DOWN}, {KEY_ENTER}}), std::nullopt);
    EXPECT_EQ(Shown(3), "   ");
    EXPECT_EQ(cols.back(), FIELD_COL);
    EXPECT_EQ(Count(history), 1);
}

TEST_F(LineEditor, DownPastTheNewestLeavesAnEmptyField) {
    MakeHistory({"one", "two"});
    EXPECT_EQ(Run(std::vector<Key>{
                  {KEY_UP}, {KEY_UP}, {KEY_DOWN}, {KEY_DOWN}, {KEY_DOWN}, {'x'}, {KEY_ENTER}}),
              "x");
}

TEST_F(LineEditor, CtrlUClearsAndEmptyEnterGivesNothing) {
    MakeHistory({});
    EXPECT_EQ(Run(Typed("abc") + std::vector<Key>{{KEY_CTRL_U}, {KEY_ENTER}}), std::nullopt);
    EXPECT_EQ(Shown(3), "   ");
    EXPECT_EQ(Count(history), 0);
}

TEST_F(LineEditor, WithoutHistoryUpBeeps) {
    EXPECT_EQ(Run(Typed("ab") + std::vector<Key>{{KEY_UP}, {KEY_ENTER}}), "ab");
    EXPECT_GT(beepframes, 0);
}

TEST_F(LineEditor, OnlyAllowedCharactersGoIn) {
    EXPECT_EQ(Run(Typed("a1b2") + std::vector<Key>{{'\t'}, {KEY_ENTER}}, 20, "0123456789"), "12");
    EXPECT_GT(beepframes, 0);
}

TEST_F(LineEditor, UnusableAllowedSetReturnsAtOnce) {
    EXPECT_EQ(Eingabe(10, "", nullptr, nullptr, nullptr, 1), nullptr);
    EXPECT_EQ(Eingabe(10, nullptr, nullptr, nullptr, nullptr, 1), nullptr);
    EXPECT_EQ(Eingabe(10, "ab\x1F", nullptr, nullptr, nullptr, 1), nullptr);
}

TEST_F(LineEditor, ControlKeysAndGreyCursorKeysMoveLikeTheCursorKeys) {
    // Ctrl-A (Home), Ctrl-F (Right), Ctrl-D (Del), Ctrl-E (End), Ctrl-B (Left).
    EXPECT_EQ(
        Run(Typed("abcd") +
            std::vector<Key>{{0x1E01}, {0x2106}, {0x2004}, {0x1205}, {0x3002}, {'x'}, {KEY_ENTER}}),
        "acxd");
    // The grey block's keys carry 0xE0 instead of 0; they must not type the character 0xE0.
    gotoxy(FIELD_COL, FIELD_ROW);
    EXPECT_EQ(
        Run(Typed("bc") + std::vector<Key>{{KEY_GREY_LEFT}, {KEY_GREY_HOME}, {'a'}, {KEY_ENTER}}),
        "abc");
    gotoxy(FIELD_COL, FIELD_ROW);
    EXPECT_EQ(Run(std::vector<Key>{{0x00E0}, {KEY_ENTER}}), "\xE0");  // Alt+224 on the keypad
}

}  // namespace
