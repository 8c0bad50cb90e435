// End of Text on a file larger than memory: the busy spinner while the end is loaded, a key
// that stops the loading, and an End of Text pressed while the viewer fades in.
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

// End of Text (Ctrl-End) or Last Screenful (G) pressed as the viewer fades in: the file is
// loaded towards its end in the waits for the fade's frames, so the end is known as the fade
// ends and the command's place is shown on the next frame; the fade keeps every step of its
// frames. Then the lines of the start come back as they are asked for.
struct FadeKeyCase {
    const char* name;
    uint16_t key;     // Ctrl-End 0x7500, G 0x2247
    int32_t nearest;  // the fewest lines before the end the current line may stand
};

class FadeKey : public TextEnd, public testing::WithParamInterface<FadeKeyCase> {};

TEST_P(FadeKey, PressedWhileFadingInIsLoadedForMeanwhile) {
    const FadeKeyCase c = GetParam();
    constexpr int WHITE = 63;  // red rises 0, 3 ... 63 in the viewer's palette
    bool dark = false, pressed = false;
    int32_t back = 0;
    std::vector<int32_t> last(VIEWING, 0), current(VIEWING, 0);
    std::vector<int> red(VIEWING, -1);
    for (uint64_t f = 1; f < VIEWING; ++f)
        At(f, [&, f] {
            red[f] = pc::Registers().dac[WHITE][0];
            if (state.filemem) last[f] = lastline(state.filemem);
            if (state.view) current[f] = currentLine(state.view);
            if (red[f] == 0) dark = true;
            if (dark && !pressed && red[f] == 9) {  // the fade-in's fourth step
                pc::PushKey(c.key);
                pressed = true;
            }
        });
    KeyAt(VIEWING, KEY_CTRL_PGUP);
    At(VIEWING + 5, [&] { back = currentLine(state.view); });
    KeyAt(VIEWING + 10, KEY_ESC);
    ASSERT_EQ(Run(path), 0);
    ASSERT_TRUE(pressed);
    uint64_t end = 1;
    while (end < VIEWING && red[end] != 0) ++end;  // the fade-out's end
    while (end < VIEWING && red[end] != 63) ++end;
    ASSERT_LT(end, VIEWING);
    uint64_t from = end;
    while (from > 1 && red[from] != 0) --from;
    std::vector<int> steps, up;
    for (uint64_t f = from; f <= end; ++f) steps.push_back(red[f]);
    for (int v = 0; v <= 63; v += 3) up.push_back(v);
    EXPECT_EQ(steps, up) << "a step every frame";
    EXPECT_LT(last[from + 3], 1) << "the end was not known when the key was pressed";
    EXPECT_EQ(last[end], LINES) << "the end was known as the fade ended";
    EXPECT_EQ(current[end + 1], current[VIEWING - 1]) << "the command's place, the frame after";
    EXPECT_GE(current[end + 1], LINES - c.nearest);
    EXPECT_LE(current[end + 1], LINES);
    EXPECT_EQ(back, 1) << "Start of Text brought the start back";
    EXPECT_EQ(Record(VIEWING + 5).shownline, 0) << "line 1 on the row below the margin";
}

INSTANTIATE_TEST_SUITE_P(Keys, FadeKey,
                         testing::Values(FadeKeyCase{"EndOfText", 0x7500, 0},
                                         FadeKeyCase{"LastScreenful", 0x2247, 25}),
                         [](const testing::TestParamInfo<FadeKeyCase>& key) {
                             return std::string(key.param.name);
                         });

}  // namespace
