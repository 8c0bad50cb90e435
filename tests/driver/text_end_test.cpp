// End of Text on a file larger than memory: the busy spinner while the end is loaded, and a
// key that stops the loading.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/program_state.h"
#include "filemem/file_memory.h"
#include "view/view.h"
#include "viewer_run.h"

namespace {

using namespace drivertest;

constexpr int LINES = 400000;
constexpr size_t SMALL_HEAP = 2 << 20;  // the smallest the viewer takes: a part of the file

class TextEnd : public ViewerRun {
protected:
    void SetUp() override {
        ViewerRun::SetUp();
        path = WriteFile("big.txt", Lines(LINES, 70));
        Boot(path, SMALL_HEAP);
    }
    // The characters the busy cell showed, each run of equal frames once.
    std::string Spinner(uint64_t first, uint64_t last) const {
        std::string out;
        for (const FrameRecord& r : frames)
            if (r.number >= first && r.number <= last && (out.empty() || out.back() != r.busychar))
                out += static_cast<char>(r.busychar);
        return out;
    }
    std::string path;
};

TEST_F(TextEnd, SpinnerTurnsUntilTheEndIsLoaded) {
    int32_t lastbefore = 0;
    At(VIEWING - 1, [&] { lastbefore = lastline(state.filemem); });
    KeyAt(VIEWING, KEY_CTRL_PGDN);
    uint64_t done = 0;
    // Esc once the end is on the screen; the run records how long the load took.
    for (uint64_t f = VIEWING + 10; f < VIEWING + 20000; f += 10)
        At(f, [&, f] {
            if (done == 0 && currentLine(state.view) == LINES) {
                done = f;
                pc::PushKey(KEY_ESC);
            }
        });
    ASSERT_EQ(Run(path), 0);
    EXPECT_LT(lastbefore, 1) << "the end was not known before";
    ASSERT_NE(done, 0u);
    const std::string spun = Spinner(VIEWING, done);
    ASSERT_GE(spun.size(), 7u) << spun;
    EXPECT_EQ(spun.front(), ':');
    EXPECT_EQ(spun.back(), ':') << "the colon is back once the load is done";
    const std::string turning = spun.substr(1, spun.size() - 2);
    const std::string order = "|/-\\";
    for (size_t i = 0; i < turning.size(); ++i) EXPECT_EQ(turning[i], order[i % 4]) << spun;
    EXPECT_EQ(Record(done).statusrow.substr(statuscol, 7), std::to_string(LINES) + ":");
}

TEST_F(TextEnd, KeyStopsTheLoadAndTheViewShowsWhatWasLoadedLast) {
    KeyAt(VIEWING, KEY_CTRL_PGDN);
    KeyAt(VIEWING + 20, KEY_X);  // while the end is still being loaded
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
    EXPECT_EQ(Record(VIEWING + 400).busychar, ':');
    EXPECT_EQ(Record(VIEWING + 400).shownline, top);
}

}  // namespace
