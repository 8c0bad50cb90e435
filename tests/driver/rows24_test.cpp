// A display of 24 rows leaves out the bottom text row: line 1 shows when a file opens, and the
// commands that bring a line into view bring it into a row that shows.
#include <gtest/gtest.h>

#include <string>

#include "base/program_state.h"
#include "pc/machine.h"
#include "search/search_state.h"
#include "viewer_run.h"

namespace {

using namespace drivertest;

constexpr uint16_t KEY_SPACE = 0x3920, KEY_BIG_G = 0x2247;

class Rows24 : public ViewerRun {
protected:
    void TearDown() override {
        pc::SetDisplayRows(25);
        ViewerRun::TearDown();
    }
    void Open(const std::string& text, int displayrows) {
        path = WriteFile("text.txt", text);
        Boot(path);
        ResetSearchState();  // a search of the case before is not this one's last match
        pc::SetDisplayRows(displayrows);
    }
    uint64_t Type(uint64_t frame, const std::string& text) {
        for (char ch : text) KeyAt(frame++, static_cast<uint8_t>(ch));
        return frame;
    }
    std::string path;
};

TEST_F(Rows24, TheFirstScreenStartsWithLineOne) {
    for (int rows : {25, 24}) {
        SCOPED_TRACE(rows);
        Open(Lines(100), rows);
        KeyAt(VIEWING, KEY_ESC);
        ASSERT_EQ(Run(path), 0);
        EXPECT_EQ(Record(VIEWING - 1).shownline, 1);
    }
}

TEST_F(Rows24, LastScreenfulEndsOnTheLastRowThatShows) {
    for (int rows : {25, 24}) {
        SCOPED_TRACE(rows);
        Open(Lines(200), rows);
        KeyAt(VIEWING, KEY_BIG_G);
        KeyAt(VIEWING + 20, KEY_ESC);
        ASSERT_EQ(Run(path), 0);
        // The last line on row 23 of 25, on row 22 where row 23 is left out.
        EXPECT_EQ(Record(VIEWING + 10).top, rows == 25 ? 177 : 178);
    }
}

TEST_F(Rows24, AMatchOnTheRowLeftOutIsBroughtIntoView) {
    // After Space, line 24 is on the top row and line 47 on the bottom text row.
    std::string text = Lines(46);
    text += "needle\n" + Lines(100);
    for (int rows : {25, 24}) {
        SCOPED_TRACE(rows);
        Open(text, rows);
        SearchOptions.strategy = STRATEGY_FORWARD;
        KeyAt(VIEWING, KEY_SPACE);
        KeyAt(VIEWING + 10, KEY_F7);
        const uint64_t f = Type(VIEWING + 40, "needle");
        KeyAt(f, KEY_ENTER);
        KeyAt(f + 60, KEY_ESC);
        ASSERT_EQ(Run(path), 0);
        EXPECT_EQ(LastMatch.line, 47);
        // Shown where it is in 25 rows; on the margin row in 24.
        EXPECT_EQ(Record(f + 50).top, rows == 25 ? 24 : 44);
    }
}

TEST_F(Rows24, EndOfLinesLooksOnlyAtTheRowsThatShow) {
    // Line 24, on the bottom text row, is the only long one.
    std::string text = Lines(23);
    text += std::string(120, 'x') + "\n" + Lines(10);
    for (int rows : {25, 24}) {
        SCOPED_TRACE(rows);
        Open(text, rows);
        KeyAt(VIEWING, KEY_END);
        KeyAt(VIEWING + 200, KEY_ESC);
        ASSERT_EQ(Run(path), 0);
        EXPECT_EQ(Record(VIEWING + 190).hoff, rows == 25 ? 40 : 0);
    }
}

}  // namespace
