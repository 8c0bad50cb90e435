// The commands the loop hands to the help screen, the search and the printer, and the keys
// they hand back.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/program_state.h"
#include "viewer_run.h"

namespace {

using namespace drivertest;

constexpr int STATUS_SPLIT = 383;

class CommandKeys : public ViewerRun {
protected:
    void SetUp() override {
        ViewerRun::SetUp();
        path = WriteFile("text.txt", Lines(200));
        Boot(path);
    }
    // The frames on which the split stood above the status line: a panel was up.
    std::vector<uint64_t> PanelFrames(uint64_t first, uint64_t last) const {
        std::vector<uint64_t> out;
        for (const FrameRecord& r : From(first, last - first + 1))
            if (r.linecompare < STATUS_SPLIT) out.push_back(r.number);
        return out;
    }
    // How many separate times a panel came up between the two frames.
    int PanelsShown(uint64_t first, uint64_t last) const {
        int shown = 0;
        bool up = false;
        for (const FrameRecord& r : From(first, last - first + 1)) {
            const bool now = r.linecompare < STATUS_SPLIT;
            if (now && !up) ++shown;
            up = now;
        }
        return shown;
    }
    std::string path;
};

TEST_F(CommandKeys, EscClosesTheHelpAndTheViewerGoesOn) {
    KeyAt(VIEWING, KEY_F1);
    KeyAt(VIEWING + 80, KEY_ESC);
    KeyAt(VIEWING + 200, KEY_PGDN);
    KeyAt(VIEWING + 250, KEY_ESC);
    ASSERT_EQ(Run(path), 0);
    EXPECT_EQ(PanelsShown(VIEWING, VIEWING + 199), 1);
    EXPECT_EQ(Record(VIEWING + 199).linecompare, STATUS_SPLIT);
    EXPECT_EQ(Record(VIEWING + 199).shownline, 1) << "Esc only closed the help";
    EXPECT_EQ(Record(VIEWING + 240).shownline, 24);
}

TEST_F(CommandKeys, MovementKeysOnlyCloseTheHelp) {
    for (uint16_t key : {KEY_J, KEY_PGDN, KEY_RIGHT}) {
        SCOPED_TRACE(key);
        Boot(path);
        KeyAt(VIEWING, KEY_F1);
        KeyAt(VIEWING + 80, key);
        KeyAt(VIEWING + 200, KEY_ESC);
        ASSERT_EQ(Run(path), 0);
        EXPECT_EQ(PanelsShown(VIEWING, VIEWING + 199), 1);
        EXPECT_EQ(Record(VIEWING + 199).shownline, 1);
        EXPECT_EQ(Record(VIEWING + 199).hoff, 0);
    }
}

TEST_F(CommandKeys, OtherKeysAreCarriedOutAfterClosingTheHelp) {
    KeyAt(VIEWING, KEY_F1);
    KeyAt(VIEWING + 80, KEY_CTRL_PGDN);
    KeyAt(VIEWING + 200, KEY_ESC);
    ASSERT_EQ(Run(path), 0);
    EXPECT_EQ(Record(VIEWING + 199).statusrow.substr(statuscol, 7), "000200:");
}

TEST_F(CommandKeys, F7ClosesTheHelpAndOpensTheSearch) {
    KeyAt(VIEWING, KEY_F1);
    KeyAt(VIEWING + 80, KEY_F7);
    KeyAt(VIEWING + 300, KEY_ESC);  // leaves the prompt
    KeyAt(VIEWING + 400, KEY_ESC);
    ASSERT_EQ(Run(path), 0);
    EXPECT_EQ(PanelsShown(VIEWING, VIEWING + 299), 2) << "the help, then the search panel";
    EXPECT_EQ(Record(VIEWING + 299).linecompare < STATUS_SPLIT, true);
    EXPECT_EQ(Record(VIEWING + 399).linecompare, STATUS_SPLIT);
}

TEST_F(CommandKeys, PrintScreenPrintsTheRowsOnTheScreen) {
    At(VIEWING, [] { pc::PressPrintScreen(); });
    KeyAt(VIEWING + 100, KEY_ESC);
    ASSERT_EQ(Run(path), 0);
    std::ifstream in(dir + "/printer", std::ios::binary);
    std::stringstream page;
    page << in.rdbuf();
    std::vector<std::string> lines;
    std::string text = page.str(), line;
    // UTF-8 text with LF line ends, the printer's default.
    EXPECT_EQ(text.find('\r'), std::string::npos);
    for (size_t at = 0; (at = text.find('\n')) != std::string::npos; text.erase(0, at + 1))
        lines.push_back(text.substr(0, at));
    ASSERT_EQ(lines.size(), 25u) << page.str();
    for (int r = 0; r < 24; ++r) EXPECT_EQ(lines[r], "line " + std::to_string(r + 1));
    EXPECT_NE(lines[24].find("vexo"), std::string::npos) << lines[24];
    EXPECT_NE(lines[24].find("000004:000"), std::string::npos) << lines[24];
    EXPECT_NE(lines[24].find("\u2591\u2592\u2593-=\u2261[vexo\u2219"), std::string::npos)
        << lines[24];
}

}  // namespace
