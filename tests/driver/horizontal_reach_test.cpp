// Every column of every line can be reached: the offset goes as far as the longest line shown
// needs, and a search brings a match far into a line into view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/program_state.h"
#include "search/search_state.h"
#include "viewer_run.h"

namespace {

using namespace drivertest;

class HorizontalReach : public ViewerRun {
protected:
    void Open(const std::string& text) {
        path = WriteFile("wide.txt", text);
        Boot(path);
        ResetSearchState();
    }
    uint64_t Type(uint64_t frame, const std::string& text) {
        for (char ch : text) KeyAt(frame++, static_cast<uint8_t>(ch));
        return frame;
    }
    std::string path;
};

TEST_F(HorizontalReach, AMatchAtColumn391IsBroughtIntoView) {
    Open(std::string(391, '.') + "zstd" + std::string(200, '.') + "\n" + Lines(100));
    KeyAt(VIEWING, KEY_F7);
    const uint64_t f = Type(VIEWING + 30, "zstd");
    KeyAt(f, KEY_ENTER);
    KeyAt(f + 60, KEY_ESC);
    ASSERT_EQ(Run(path), 0);
    const FrameRecord& r = Record(f + 50);
    // Its last cell in the next-to-last screen column.
    EXPECT_EQ(r.hoff, 391 + 4 + 1 - 80);
    EXPECT_EQ(r.toprow.substr(391 - r.hoff, 4), "zstd");
    EXPECT_NE(r.statusrow.find(":316]"), std::string::npos) << r.statusrow;
}

TEST_F(HorizontalReach, SearchAgainWalksAlongAOneLineFile) {
    std::string line;
    for (int i = 0; i < 13; ++i) line += std::string(150, 'x') + "key";
    Open(line + "\n" + Lines(30));  // the long line on the top row
    KeyAt(VIEWING, KEY_F7);
    uint64_t f = Type(VIEWING + 30, "key");
    KeyAt(f, KEY_ENTER);
    std::vector<uint64_t> shots{f + 40};
    for (int i = 1; i < 13; ++i) {
        KeyAt(f + 40 * i + 10, KEY_N);
        shots.push_back(f + 40 * i + 40);
    }
    KeyAt(f + 40 * 13 + 20, KEY_ESC);
    ASSERT_EQ(Run(path), 0);
    for (size_t i = 0; i < shots.size(); ++i) {
        SCOPED_TRACE(i);
        const FrameRecord& r = Record(shots[i]);
        const int col = static_cast<int>(i) * 153 + 150;
        ASSERT_LE(r.hoff, col);
        ASSERT_GT(r.hoff + 80, col + 2);
        EXPECT_EQ(r.toprow.substr(col - r.hoff, 3), "key");
    }
}

TEST_F(HorizontalReach, EndBringsTheEndOfAVeryLongLineToTheRightEdge) {
    Open(Lines(10) + std::string(1199, '-') + "!\n" + Lines(10));
    KeyAt(VIEWING, KEY_END);
    KeyAt(VIEWING + 6000, KEY_ESC);  // one column a frame, smoothly
    ASSERT_EQ(Run(path), 0);
    const FrameRecord& r = Record(VIEWING + 5000);
    EXPECT_EQ(r.hoff, 1200 - 80);
    // Four digits of offset: the status line keeps its length and its end.
    EXPECT_NE(r.statusrow.find(":1120]"), std::string::npos) << r.statusrow;
    EXPECT_NE(r.statusrow.find("Quit]"), std::string::npos) << r.statusrow;
}

TEST_F(HorizontalReach, AKeyStopsEndOnItsLongWay) {
    Open(std::string(16000, '-') + "\n" + Lines(100));
    KeyAt(VIEWING, KEY_END);
    KeyAt(VIEWING + 50, KEY_PGDN);
    KeyAt(VIEWING + 100, KEY_ESC);
    ASSERT_EQ(Run(path), 0);
    const FrameRecord& r = Record(VIEWING + 90);
    EXPECT_GT(r.hoff, 30);
    EXPECT_LT(r.hoff, 60) << "the way was cut short";
    EXPECT_EQ(r.top, 24) << "and the key carried out";
}

}  // namespace
