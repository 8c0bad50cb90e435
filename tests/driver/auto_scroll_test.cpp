// The auto-scroll: start, speed, reversal, stop, the key that ends it, its first direction
// and the whole-row top speed, seen as the motion of the screen frame by frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
// GCC 12 with the sanitizers reports std::function fields of <regex>'s own automaton states as
// maybe used uninitialized; nothing of ours is involved.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
#include <string>
#include <vector>

#include "base/program_state.h"
#include "viewer_run.h"

namespace {

using namespace drivertest;

class AutoScrollRun : public ViewerRun {
protected:
    void Open(int lines) {
        path = WriteFile("anim.txt", Lines(lines));
        Boot(path);
    }
    // The motion from frame to frame as "d1,d2,...," for frames first + 1 to last.
    std::string Motion(uint64_t first, uint64_t last) const {
        const std::vector<int> p = Positions(first, last);
        std::string out;
        for (size_t i = 1; i < p.size(); ++i) out += std::to_string(p[i] - p[i - 1]) + ",";
        return out;
    }
    static bool Matches(const std::string& motion, const char* pattern) {
        return std::regex_match(motion, std::regex(pattern));
    }
    std::string path;
};

TEST_F(AutoScrollRun, StartsOneScanLinePerFrameAndSecondStarOnlyStopsIt) {
    Open(200);
    KeyAt(VIEWING, KEY_GRAY_STAR);
    KeyAt(VIEWING + 40, KEY_GRAY_STAR);
    KeyAt(VIEWING + 100, KEY_ESC);
    ASSERT_EQ(Run(path), 0);
    const uint64_t s = VIEWING;  // the key's frame; the motion shows from the next
    const std::vector<int> p = Positions(s, s + 90);
    ASSERT_EQ(p.size(), 91u);
    // Checked at the end of the row under way, which is then completed: line 4 on top.
    for (int i = 0; i <= 90; ++i) EXPECT_EQ(p[i], 16 + std::min(i, 48)) << "frame +" << i;
    EXPECT_EQ(Record(s + 90).presetrowscan, 0);
}

TEST_F(AutoScrollRun, PlusAndMinusChangeTheSpeedOnTheFly) {
    Open(400);
    KeyAt(VIEWING, KEY_GRAY_STAR);
    KeyAt(VIEWING + 20, KEY_GRAY_PLUS);    // 1 -> 2 scan lines a frame
    KeyAt(VIEWING + 60, KEY_GRAY_MINUS);   // 2 -> 1
    KeyAt(VIEWING + 100, KEY_GRAY_MINUS);  // 1 -> one scan line every second frame
    KeyAt(VIEWING + 200, KEY_GRAY_STAR);
    KeyAt(VIEWING + 260, KEY_ESC);
    ASSERT_EQ(Run(path), 0);
    const std::string motion = Motion(VIEWING, VIEWING + 199);
    EXPECT_TRUE(Matches(motion, "(1,){31}(2,)+(1,)+(0,1,)+(0,)?")) << motion;
    // The stop completes the row under way and nothing moves afterwards.
    const std::vector<int> after = Positions(VIEWING + 210, VIEWING + 259);
    EXPECT_EQ(after.front() % 16, 0);
    EXPECT_EQ(std::count(after.begin(), after.end(), after.front()),
              static_cast<long>(after.size()));
}

TEST_F(AutoScrollRun, SlashReversesWithoutAJump) {
    Open(200);
    KeyAt(VIEWING, KEY_GRAY_STAR);
    KeyAt(VIEWING + 24, KEY_GRAY_SLASH);
    KeyAt(VIEWING + 60, KEY_GRAY_STAR);
    KeyAt(VIEWING + 100, KEY_ESC);
    ASSERT_EQ(Run(path), 0);
    const uint64_t s = VIEWING;  // the key's frame; the motion shows from the next
    const std::string motion = Motion(s, s + 99);
    EXPECT_TRUE(Matches(motion, "(1,){31}0,(-1,){31}(0,)+")) << motion;
}

TEST_F(AutoScrollRun, PageDownEndsItAndThenPages) {
    Open(200);
    KeyAt(VIEWING, KEY_GRAY_STAR);
    KeyAt(VIEWING + 20, KEY_PGDN);
    KeyAt(VIEWING + 60, KEY_ESC);
    ASSERT_EQ(Run(path), 0);
    const uint64_t s = VIEWING;  // the key's frame; the motion shows from the next
    EXPECT_EQ(Record(s + 31).shownline, 2);
    EXPECT_EQ(Record(s + 31).presetrowscan, 15);
    EXPECT_EQ(Record(s + 32).shownline, 3) << "the row under way completed";
    EXPECT_EQ(Record(s + 32).presetrowscan, 0);
    EXPECT_EQ(Record(s + 33).shownline, 26) << "then one page down";
    EXPECT_EQ(Record(VIEWING + 59).shownline, 26);
}

TEST_F(AutoScrollRun, FirstRunNearTheEndOfALoadedFileGoesUp) {
    Open(50);
    KeyAt(VIEWING, KEY_CTRL_PGDN);  // line 50 on the margin row
    for (int i = 0; i < 3; ++i) KeyAt(VIEWING + 10 + 15 * i, KEY_K);
    KeyAt(VIEWING + 60, KEY_GRAY_STAR);  // at line 47, three lines from the end
    KeyAt(VIEWING + 100, KEY_ESC);
    ASSERT_EQ(Run(path), 0);
    EXPECT_EQ(Record(VIEWING + 59).shownline, 44);
    const std::string motion = Motion(VIEWING + 59, VIEWING + 90);
    EXPECT_TRUE(Matches(motion, "0,(-1,)+")) << motion;
}

TEST_F(AutoScrollRun, FirstRunFarFromTheEndGoesDown) {
    Open(50);
    KeyAt(VIEWING, KEY_GRAY_STAR);  // at line 4 of 50
    KeyAt(VIEWING + 40, KEY_ESC);
    ASSERT_EQ(Run(path), 0);
    const std::string motion = Motion(VIEWING, VIEWING + 30);
    EXPECT_TRUE(Matches(motion, "(1,)+")) << motion;
}

TEST_F(AutoScrollRun, TopSpeedMovesOneRowPerFrameAndStillHearsKeys) {
    Open(3000);
    At(VIEWING - 1, [] { animspeed = 14; });
    KeyAt(VIEWING, KEY_GRAY_PLUS);        // 15 scan lines a frame
    KeyAt(VIEWING + 20, KEY_GRAY_PLUS);   // 16: a whole row, with the remainder carried
    KeyAt(VIEWING + 60, KEY_GRAY_SLASH);  // upwards at the whole-row step
    KeyAt(VIEWING + 90, KEY_GRAY_STAR);
    KeyAt(VIEWING + 130, KEY_ESC);
    ASSERT_EQ(Run(path), 0);
    const std::string motion = Motion(VIEWING, VIEWING + 129);
    EXPECT_TRUE(Matches(motion, "(15,)+(16,){20,}(-16,){20,}(-[0-9]+,)?(0,){30,}")) << motion;
    for (const FrameRecord& r : From(VIEWING, 130))
        ASSERT_LT(r.presetrowscan, 16) << "frame " << r.number;
    // The stop key was heard at once: the row under way completed, then stillness.
    const std::vector<int> p = Positions(VIEWING + 92, VIEWING + 129);
    EXPECT_EQ(std::count(p.begin(), p.end(), p.front()), static_cast<long>(p.size()));
}

// At a negative speed a scan line is held for several frames. A key pressed while a row's last
// scan line is held stops the scroll with that row completed, one scan line on, and not with
// the next row as well; the frames before the stop are those of a run without it.
TEST_F(AutoScrollRun, StopWhileARowsLastScanLineIsHeldCompletesThatRow) {
    for (bool upwards : {false, true}) {
        SCOPED_TRACE(upwards ? "upwards" : "downwards");
        auto start = [&] {
            Open(400);
            At(VIEWING - 1, [upwards] {
                animspeed = -2;
                animinit = 1;
                animup = upwards ? 1 : 0;
            });
            if (upwards) KeyAt(VIEWING - 20, KEY_PGDN);
            KeyAt(VIEWING, KEY_GRAY_STAR);
        };
        start();
        KeyAt(VIEWING + 300, KEY_ESC);
        ASSERT_EQ(Run(path), 0);
        const std::vector<int> free = Positions(VIEWING, VIEWING + 250);
        // The second frame of the last scan line of a row, after the first row.
        const int last = upwards ? 0 : 15;
        size_t held = 0;
        for (size_t k = 40; k + 1 < free.size() && held == 0; ++k)
            if (free[k - 1] % 16 == last && free[k] % 16 == last && free[k + 1] % 16 != last)
                held = k;
        ASSERT_NE(held, 0u);
        const int done = free[held] + (upwards ? 0 : 1);  // the row completed

        start();
        KeyAt(VIEWING + held, KEY_X);
        KeyAt(VIEWING + 300, KEY_ESC);
        ASSERT_EQ(Run(path), 0);
        const std::vector<int> stopped = Positions(VIEWING, VIEWING + 250);
        for (size_t k = 0; k <= held; ++k) ASSERT_EQ(stopped[k], free[k]) << "frame +" << k;
        int farthest = 0;
        for (size_t k = held; k < stopped.size(); ++k)
            farthest = std::max(farthest, std::abs(stopped[k] - free[held]));
        EXPECT_LE(farthest, 1) << "scan lines beyond the one held";
        EXPECT_EQ(stopped.back(), done);
    }
}

TEST_F(AutoScrollRun, FileThatFitsOnOneScreenDoesNotMove) {
    Open(20);
    KeyAt(VIEWING, KEY_GRAY_STAR);
    KeyAt(VIEWING + 30, KEY_ESC);
    ASSERT_EQ(Run(path), 0);
    EXPECT_TRUE(Matches(Motion(VIEWING, VIEWING + 29), "(0,)+"));
}

}  // namespace
