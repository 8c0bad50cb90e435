// The panel's drawing for key tables other than the program's own.
#include "help/help_panel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "help_fixture.h"

namespace helptest {
namespace {

using HelpPanelTest = HelpFixture;

TEST_F(HelpPanelTest, AnUnpairedLastRowStandsAloneOnTheLeft) {
    const KeyEntry table[] = {
        {1, 0x3B, "F1", "Commands Overview", CMD_HELP, 0, 1},
        {0, 0x78, "x", "Not shown", CMD_NONE, 0, 0},
        {1, 0x41, "F7", "Search", CMD_SEARCH, 0, 1},
        {0, 0x1B, "Esc", "Exit Viewer", CMD_QUIT, 0, 1},
        {},
    };
    Boot();
    OpenView("one line\n");
    EXPECT_EQ(DrawHelpPanel(table), 5) << "status, separator, two key lines, legal line";
    EXPECT_EQ(AreaText(2).substr(0, 65), " " + Right("F1", 9) + " " +
                                             Left("Commands Overview", 20) + "    " +
                                             Right("F7", 9) + " " + Left("Search", 20));
    EXPECT_EQ(AreaText(3).substr(0, 31), " " + Right("Esc", 9) + " " + Left("Exit Viewer", 20));
    EXPECT_EQ(AreaText(3).substr(31, 38), std::string(38, ' '));
    EXPECT_EQ(AreaText(3).substr(69, 9), HelpFigure[1]);
    EXPECT_EQ(AreaText(4).substr(0, 10), "     Legal");
    EXPECT_EQ(AreaText(4).substr(69, 9), HelpFigure[2]) << "the figure goes on to the legal line";
}

TEST_F(HelpPanelTest, KeyNamesThatFillTheirFieldDoNotRunIntoTheDescription) {
    KeyEntry full{0, 0x41, "", "", CMD_NONE, 0, 1};
    memcpy(full.keyname, "ABCDEFGHIJ", 10);  // no terminating zero
    memcpy(full.desc, "abcdefghijklmnopqrstu", 21);
    const KeyEntry table[] = {full, full, {}};
    Boot();
    OpenView("one line\n");
    DrawHelpPanel(table);
    EXPECT_EQ(AreaText(2).substr(0, 31), " ABCDEFGHI abcdefghijklmnopqrst");
}

}  // namespace
}  // namespace helptest
