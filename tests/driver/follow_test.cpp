// F follows the file: the last screenful, then the lines added to the file as they come, the
// busy cell turning, until a key; a file cut short or replaced is read again from its start.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "base/program_state.h"
#include "display/timer_tick.h"
#include "viewer_run.h"

namespace {

using namespace drivertest;

// Watches the viewer follow a file that changes on disk during the run. Callbacks scheduled on
// later frames append to the file, cut it short or put another in its place, and the recorded
// frames then tell which line stands on the last text row. That row is row 23, so while following,
// the top line is the number of the last line less 23.
constexpr uint16_t KEY_BIG_F = 0x2146;

class FollowRun : public ViewerRun {
protected:
    // The file is opened by name on each call, so after a replacement the text goes to the new
    // file. Leaving the function closes the stream, which writes the text out before the run
    // continues.
    void Append(const std::string& text) {
        std::ofstream out(path, std::ios::binary | std::ios::app);
        out << text;
    }
    static bool Shows(const std::string& row, const std::string& text) {
        return row.compare(0, text.size(), text) == 0;
    }
    std::string path;
};

TEST_F(FollowRun, ShowsTheLinesAddedAsTheyComeUntilAKey) {
    path = WriteFile("log.txt", Lines(100));
    Boot(path);
    KeyAt(VIEWING, KEY_BIG_F);
    bool busy = false;
    At(VIEWING + 20, [&] {
        // Read before the append, while the viewer has nothing new to show, and inside the run, as
        // the value is live state and not part of a frame record.
        busy = tick.busyon != 0;
        Append("added 1\nadded 2\n");
    });
    At(VIEWING + 60, [&] { Append("added 3\n"); });
    KeyAt(VIEWING + 100, KEY_K);  // ends the follow and is carried out
    At(VIEWING + 130, [&] { Append("added 4\n"); });
    KeyAt(VIEWING + 160, KEY_ESC);
    ASSERT_EQ(Run(path), 0);
    EXPECT_TRUE(Shows(Record(VIEWING + 10).textrow23, "line 100"));
    EXPECT_TRUE(busy) << "the busy cell turns while following";
    EXPECT_TRUE(Shows(Record(VIEWING + 50).textrow23, "added 2"));
    EXPECT_TRUE(Shows(Record(VIEWING + 90).textrow23, "added 3"));
    EXPECT_EQ(Record(VIEWING + 90).top, 103 - 23);
    EXPECT_EQ(Record(VIEWING + 150).top, 103 - 23 - 1) << "k was carried out";
    EXPECT_TRUE(Shows(Record(VIEWING + 150).statusrow.substr(statuscol), "000082:"))
        << "the colon is back";
    EXPECT_FALSE(Shows(Record(VIEWING + 159).textrow23, "added 4")) << "no follow after the key";
}

TEST_F(FollowRun, AFileCutShortOrReplacedIsReadAgainFromItsStart) {
    for (bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "replaced" : "cut short");
        path = WriteFile("log.txt", Lines(100));
        Boot(path);
        KeyAt(VIEWING, KEY_BIG_F);
        std::string renewed;
        // These 30 lines are shorter than the 100 they take the place of in both cases, so a
        // smaller size alone cannot tell a replacement from a cut; the two messages checked below
        // differ.
        for (int i = 1; i <= 30; ++i) renewed += "new " + std::to_string(i) + "\n";
        At(VIEWING + 20, [&] {
            if (replace) {
                const std::string fresh = dir + "/fresh.txt";
                std::ofstream(fresh, std::ios::binary) << renewed;
                std::rename(fresh.c_str(), path.c_str());
            } else {
                std::ofstream(path, std::ios::binary | std::ios::trunc) << renewed;
            }
        });
        At(VIEWING + 60, [&] { Append("new 31\n"); });
        KeyAt(VIEWING + 100, KEY_ESC);
        ASSERT_EQ(Run(path), 0);
        const FrameRecord& r = Record(VIEWING + 50);
        const std::string what = replace ? "the file was replaced" : "the file was cut short";
        EXPECT_NE(r.statusrow.find(what + ": read again from its start"), std::string::npos)
            << r.statusrow;
        EXPECT_TRUE(Shows(r.textrow23, "new 30")) << r.textrow23;
        EXPECT_EQ(Record(VIEWING + 90).top, 31 - 23) << "and followed on";
    }
}

}  // namespace
