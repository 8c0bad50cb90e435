// The F1 panel: how it slides, what it shows, which key it hands back.
#include "help/help_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/program_state.h"
#include "display/console.h"
#include "display/timer_tick.h"
#include "display/vga.h"
#include "help/help_panel.h"
#include "help_fixture.h"
#include "pc/machine.h"

namespace helptest {
namespace {

const char SMALL_FILE[] = "first line\nsecond line\nthird line\n";

struct SplitRun {
    int value;
    int frames;
};

// The line compare of every frame, as runs of equal values.
std::vector<SplitRun> Runs(const std::vector<int>& perframe) {
    std::vector<SplitRun> runs;
    for (int v : perframe) {
        if (!runs.empty() && runs.back().value == v)
            ++runs.back().frames;
        else
            runs.push_back({v, 1});
    }
    return runs;
}

// The whole list, where gtest would print only its start.
std::string Joined(const std::vector<int>& values) {
    std::string s;
    for (int v : values) s += std::to_string(v) + " ";
    return s;
}

using HelpScreenTest = HelpFixture;

TEST_F(HelpScreenTest, SlidesUpFourScanLinesPerFrameAndDownAgain) {
    Boot();
    OpenView(SMALL_FILE);
    std::vector<int> perframe;
    pc::OnFrame([&](const pc::Frame&) { perframe.push_back(LineCompare(pc::Registers())); });
    RunHelp({{60, KEY_ESC}});
    WaitRetraceStart();  // the frame that shows the last split line
    pc::OnFrame(nullptr);

    std::vector<SplitRun> runs = Runs(perframe);
    // Up: 383 (the split as it was) and 379 to 231, one frame each, then the panel's 223.
    std::vector<int> expected{383};
    for (int v = 379; v >= 231; v -= 4) expected.push_back(v);
    expected.push_back(223);
    // Down: 227 to 375 one frame each, then the normal split that shows the status line.
    for (int v = 227; v <= 375; v += 4) expected.push_back(v);
    expected.push_back(383);
    std::vector<int> values;
    for (const SplitRun& run : runs) values.push_back(run.value);
    ASSERT_EQ(Joined(values), Joined(expected));
    for (size_t i = 1; i + 1 < runs.size(); ++i) {
        if (runs[i].value == 223) continue;
        EXPECT_EQ(runs[i].frames, 1) << "split line " << runs[i].value;
    }
    EXPECT_EQ(LineCompare(pc::Registers()), 383);
}

// One line of the key list as the screen must show it: key names right-aligned in nine
// columns, descriptions left-aligned in twenty, the figure from column 70 on.
struct PanelLine {
    std::string leftkey, leftdesc, rightkey, rightdesc, figure;
};

const PanelLine PANEL[8] = {
    {"\x1B\x18\x19\x1A", "Move 1 Line/Column", "Ctrl-\x1B\x1A", "Move faster", "    ,    "},
    {"Home", "Beginning of Lines", "End", "End of Lines", "   /(    "},
    {"PgUp", "Page Up", "Ctrl-PgUp", "Beginning of Text", "/\\('')_/\\"},
    {"PgDn", "Page Down", "Ctrl-PgDn", "End of Text", "\\__   __/"},
    {"F7", "Search", "F3", "Search Again", "  /   \\_ "},
    {"Gray *", "(De-)Activate Anim", "Gray /", "Switch Anim Dir", "  \\____/ "},
    {"Gray +", "Accelerate Anim", "Gray -", "Decelerate Anim", ""},
    {"ScrLock", "Scroll Lock", "Esc", "Exit Viewer", ""},
};

std::string ExpectedText(const PanelLine& p) {
    std::string s = " " + Right(p.leftkey, 9) + " " + Left(p.leftdesc, 20) + "    " +
                    Right(p.rightkey, 9) + " " + Left(p.rightdesc, 20);
    s = Left(s, 80);
    if (!p.figure.empty()) s.replace(69, 9, p.figure);
    return s;
}

std::vector<uint8_t> ExpectedAttrs(const PanelLine& p) {
    std::vector<uint8_t> a(80, 0x19);
    for (int x = 0; x < 10; ++x) a[x] = 0x1B;   // blank and left key
    for (int x = 31; x < 44; ++x) a[x] = 0x1B;  // four blanks and right key
    if (!p.figure.empty()) {
        for (int x = 69; x < 78; ++x) a[x] = 0x1B;
    }
    return a;
}

std::string LegalText() {
    return Left(std::string("     Legal vexo ") + LegalNotice, 80);
}

TEST_F(HelpScreenTest, DrawsSeparatorKeyPairsFigureAndLegalLineBelowTheStatusLine) {
    Boot();
    OpenView(SMALL_FILE);
    RunHelp({{60, KEY_ESC}});

    EXPECT_EQ(AreaText(0), Left(STATUS_TEXT, 80)) << "the status line is not the panel's";
    EXPECT_EQ(AreaAttrs(0), std::vector<uint8_t>(80, 0x70));
    EXPECT_EQ(AreaText(1), std::string(80, '\xDF'));
    EXPECT_EQ(AreaAttrs(1), std::vector<uint8_t>(80, 0x1E));
    for (int n = 0; n < 8; ++n) {
        SCOPED_TRACE("display row " + std::to_string(n + 2));
        EXPECT_EQ(AreaText(n + 2), ExpectedText(PANEL[n]));
        EXPECT_EQ(AreaAttrs(n + 2), ExpectedAttrs(PANEL[n]));
    }

    const size_t legallen = strlen("     Legal vexo ") + strlen(LegalNotice);
    ASSERT_LE(legallen, 80u) << "the notice must fit its one line";
    EXPECT_EQ(AreaText(10), LegalText());
    std::vector<uint8_t> attrs(80, 0x11);
    for (size_t x = 0; x < legallen; ++x) attrs[x] = x < 10 ? 0x1B : 0x19;
    EXPECT_EQ(AreaAttrs(10), attrs);
    EXPECT_EQ(AreaText(11), std::string(80, 'X')) << "the panel ends with the legal line";
}

struct ClosingKey {
    const char* name;
    uint16_t key;
    uint16_t cmd;
};

class HelpClosingKeyTest : public HelpFixture, public testing::WithParamInterface<ClosingKey> {};

TEST_P(HelpClosingKeyTest, HandsBackTheEntryOfTheKeyThatClosedIt) {
    Boot();
    OpenView(SMALL_FILE);
    const KeyEntry entry = RunHelp({{60, GetParam().key}});
    EXPECT_EQ(entry.cmd, GetParam().cmd);
    EXPECT_STREQ(entry.keyname, GetParam().name) << "an unbound key gives the empty row";
    EXPECT_EQ(LineCompare(pc::Registers()), 383);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, HelpClosingKeyTest,
    testing::Values(
        // Keys that only close the panel (the command loop drops these) ...
        ClosingKey{"F1", KEY_F1, CMD_HELP}, ClosingKey{"Arrow\x18", KEY_UP, CMD_LINE_UP},
        ClosingKey{"Arrow\x19", KEY_DOWN, CMD_LINE_DOWN},
        ClosingKey{"Arrow<-", KEY_LEFT, CMD_COL_LEFT},
        ClosingKey{"Arrow->", KEY_RIGHT, CMD_COL_RIGHT}, ClosingKey{"PgUp", KEY_PGUP, CMD_PAGE_UP},
        ClosingKey{"PgDn", KEY_PGDN, CMD_PAGE_DOWN}, ClosingKey{"Esc", KEY_ESC, CMD_QUIT},
        // ... and keys it carries out at once.
        ClosingKey{"Home", KEY_HOME, CMD_LINES_BEGIN}, ClosingKey{"F7", KEY_F7, CMD_SEARCH},
        ClosingKey{"F3", KEY_F3, CMD_SEARCH_AGAIN}, ClosingKey{"", KEY_X, CMD_NONE}),
    [](const testing::TestParamInfo<ClosingKey>& p) {
        std::string name;
        for (const char* c = p.param.name; *c; ++c) {
            if (isalnum(static_cast<unsigned char>(*c))) name += *c;
        }
        return (name.empty() ? "Unbound" : name) + std::to_string(p.index);
    });

TEST_F(HelpScreenTest, DropsKeysTypedWhileItSlidesOut) {
    Boot();
    OpenView(SMALL_FILE);
    const uint64_t start = pc::FrameCount();
    const KeyEntry entry =
        RunHelp({{60, KEY_HOME}, {62, KEY_J}, {75, KEY_PGDN}, {90, KEY_F7}, {90, KEY_ESC}});
    EXPECT_EQ(entry.cmd, CMD_LINES_BEGIN);
    ASSERT_GT(pc::FrameCount(), start + 90) << "the keys must come while the panel goes down";
    EXPECT_FALSE(kbhit());
    EXPECT_FALSE(BiosKeyAvailable());
}

TEST_F(HelpScreenTest, DrawsItselfAnewEachTime) {
    Boot();
    OpenView(SMALL_FILE);
    RunHelp({{60, KEY_ESC}});
    uint8_t* vm = pc::VideoMemory();
    for (int k = 1; k <= 10; ++k) std::memset(vm + k * 320, 0, 160);
    RunHelp({{60, KEY_ESC}});
    EXPECT_EQ(AreaText(1), std::string(80, '\xDF'));
    EXPECT_EQ(AreaText(5), ExpectedText(PANEL[3]));
    EXPECT_EQ(AreaText(10), LegalText());
}

TEST_F(HelpScreenTest, PrintsViewRowsAndTheElevenPanelRowsWhileItWaits) {
    Boot();
    OpenView(SMALL_FILE);
    DosSetVect(0x05, PrintScreenHook);
    pc::ScheduleAt(pc::FrameCount() + 50, [] { pc::PressPrintScreen(); });
    RunHelp({{70, KEY_ESC}});
    EXPECT_EQ(printreq, 0);

    const std::vector<std::string> lines = PrintedLines(Printed());
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], "first line");
    EXPECT_EQ(lines[5], "third line");
    EXPECT_EQ(lines[13], "");
    EXPECT_EQ(lines[14], Left(STATUS_TEXT, 80));
    EXPECT_EQ(lines[15], std::string(80, '\xDF'));
    for (int n = 0; n < 8; ++n) {
        // The arrow glyphs of the first line are control codes: they print as blanks.
        std::string text = ExpectedText(PANEL[n]);
        for (char& c : text) {
            if (static_cast<unsigned char>(c) < 0x20) c = ' ';
        }
        EXPECT_EQ(lines[16 + n], text) << "key line " << n + 1;
    }
    EXPECT_EQ(lines[24], LegalText());
}

}  // namespace
}  // namespace helptest
