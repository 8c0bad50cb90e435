// End of Text on a file larger than memory: the busy spinner while the end is loaded, and a
// key that stops the loading.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/program_state.h"
#include "display/timer_tick.h"
#include "filemem/file_memory.h"
#include "view/view.h"
#include "viewer_run.h"

namespace {

using namespace drivertest;

// Short lines, 509 to a block, in the smallest far heap the viewer takes: the load tests for a
// key after each refill of half the slots, about 2,000 times, which takes about two frames as
// on a current PC. (The spinner's turning, which needs a load of many seconds, is the status
// line's test.)
constexpr int LINES = 30'000'000;
constexpr size_t SMALL_HEAP = 2 << 20;

class TextEnd : public ViewerRun {
protected:
    void SetUp() override {
        ViewerRun::SetUp();
        std::string text;
        text.reserve(2 * LINES);
        for (int i = 0; i < LINES; ++i) text += "x\n";
        path = WriteFile("big.txt", text);
        Boot(path, SMALL_HEAP);
    }
    std::string path;
};

TEST_F(TextEnd, SpinnerIsOnUntilTheEndIsLoaded) {
    int32_t lastbefore = 0;
    At(VIEWING - 1, [&] { lastbefore = lastline(state.filemem); });
    KeyAt(VIEWING, KEY_CTRL_PGDN);
    // The load begins at the retrace before frame VIEWING and is still under way at the next.
    bool busywhileloading = false;
    At(VIEWING, [&] { busywhileloading = tick.busyon != 0 && lastline(state.filemem) < 1; });
    uint64_t done = 0;
    // Esc once the end is on the screen.
    for (uint64_t f = VIEWING + 1; f < VIEWING + 2000; ++f)
        At(f, [&, f] {
            if (done == 0 && currentLine(state.view) == LINES) {
                done = f;
                pc::PushKey(KEY_ESC);
            }
        });
    ASSERT_EQ(Run(path), 0);
    EXPECT_LT(lastbefore, 1) << "the end was not known before";
    EXPECT_TRUE(busywhileloading);
    ASSERT_NE(done, 0u);
    EXPECT_LE(done, VIEWING + 5) << "the load took as long as on a slow PC";
    const std::string number = std::to_string(LINES);
    // The frame after: the one the load's end was drawn for.
    EXPECT_EQ(Record(done + 1).statusrow.substr(statuscol, number.size() + 1), number + ":")
        << "the colon is back once the load is done";
}

TEST_F(TextEnd, KeyStopsTheLoadAndTheViewShowsWhatWasLoadedLast) {
    KeyAt(VIEWING, KEY_CTRL_PGDN);
    KeyAt(VIEWING + 1, KEY_X);  // while the end is still being loaded
    int32_t last = 0, loaded = 0, top = 0, later = 0;
    At(VIEWING + 400, [&] {
        last = lastline(state.filemem);
        loaded = lastLoadedLine(state.filemem);
        top = state.view->top;
    });
    At(VIEWING + 600, [&] { later = state.view->top; });
    KeyAt(VIEWING + 610, KEY_ESC);
    ASSERT_EQ(Run(path), 0);
    EXPECT_LT(last, 1) << "the load stopped before the end";
    EXPECT_GT(top, 1);
    EXPECT_EQ(top, loaded - 25 - 5);
    EXPECT_EQ(later, top) << "nothing goes on loading";
    const std::string current = std::to_string(top + 3);
    EXPECT_EQ(Record(VIEWING + 400).statusrow.substr(statuscol, current.size() + 1), current + ":");
    EXPECT_EQ(Record(VIEWING + 400).toprow[0], 'x');
}

}  // namespace
