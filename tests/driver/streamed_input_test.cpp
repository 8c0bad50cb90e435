// Standard input shown while it still comes (-pipe) from a pipe this test writes into, as a
// program piping into the viewer would. Each write waits until the copy beside the viewer holds
// it, so that what the command loop finds at a given frame is the same on every run: a key is
// served before a large growth of the input is all taken in, and the busy cell turns for as
// long as the input comes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "base/program_state.h"
#include "display/timer_tick.h"
#include "filemem/file_memory.h"
#include "pc/pc.h"
#include "view/view.h"
#include "viewer_run.h"

namespace {

using namespace drivertest;

class StreamedInput : public ViewerRun {
protected:
    void SetUp() override {
        ViewerRun::SetUp();
        unused = WriteFile("unused.txt", "x\n");
        ASSERT_EQ(pipe(ends), 0);
        savedin = dup(0);
        ASSERT_GE(savedin, 0);
        ASSERT_EQ(dup2(ends[0], 0), 0);
        close(ends[0]);
    }
    void TearDown() override {
        if (ends[1] >= 0) close(ends[1]);
        dup2(savedin, 0);
        close(savedin);
        ViewerRun::TearDown();
    }
    // Writes text into the pipe, which holds it until the copy begins only if it is short.
    bool Write(const std::string& text) {
        for (size_t at = 0; at < text.size();) {
            const ssize_t n = write(ends[1], text.data() + at, text.size() - at);
            if (n <= 0) return false;
            at += static_cast<size_t>(n);
        }
        written += static_cast<int64_t>(text.size());
        return true;
    }
    // Once the copy runs: writes text; true once the copy holds everything written so far.
    bool Feed(const std::string& text) {
        if (!Write(text)) return false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        DosCopyStatus st{};
        for (;;) {
            DosGetCopyStatus(&st);
            if (st.bytes >= written) return true;
            if (st.phase != COPY_RUNNING || std::chrono::steady_clock::now() > deadline)
                return false;
            DosAwaitCopy(st.bytes, 100);
        }
    }
    bool PaletteChanged(uint64_t frame) const {
        for (int e = 0; e < 256; ++e)
            if (e != PULSE_ENTRY &&
                std::memcmp(Record(frame).dac[e], Record(frame - 1).dac[e], 3) != 0)
                return true;
        return false;
    }
    int RunPipe() { return Run(std::vector<std::string>{"-pipe"}); }
    std::string unused;
    int ends[2] = {-1, -1};
    int savedin = -1;
    int64_t written = 0;
};

// The copy of a fast pipe (yes x) has grown by megabytes while the viewer faded in: the command
// loop's first look finds more blocks to learn than the slots hold. A key pressed during the
// fade-in is served on the first frame after it, before those blocks are all in memory; they
// come while the viewer waits for the next key.
TEST_F(StreamedInput, AKeyComesBeforeALargeGrowthIsAllTakenIn) {
    Boot(unused, 4 << 20);  // about 120 slots, of blocks of some 500 lines
    const std::string text = Lines(200000);
    const size_t firstpart = Lines(50).size();
    ASSERT_TRUE(Write(text.substr(0, firstpart)));
    bool fed = false;
    At(5, [&] { fed = Feed(text.substr(firstpart)); });
    KeyAt(20, KEY_PGDN);
    std::vector<uint32_t> slots(VIEWING, 0);
    for (uint64_t f = 1; f < VIEWING; ++f)
        At(f, [&, f] { slots[f] = state.filemem ? slotsInUse(state.filemem) : 0; });
    At(VIEWING, [] { pc::PushKey(KEY_ESC); });
    ASSERT_EQ(RunPipe(), 0);
    ASSERT_TRUE(fed) << "the copy took the growth";

    uint64_t shown = 1;
    while (shown < VIEWING && Record(shown).shownline != 24) ++shown;
    ASSERT_LT(shown, VIEWING) << "the key was served";
    // The fade-in's last step: the last frame before that whose palette changed (the pulsing
    // entry aside, which the timer turns once the viewer is in).
    uint64_t faded = shown - 1;
    while (faded > 1 && !PaletteChanged(faded)) --faded;
    EXPECT_EQ(shown, faded + 1) << "shown on the first frame after the fade-in (frame " << faded
                                << ")";
    const uint64_t moved = shown - 1;  // the frame in which the command ran
    EXPECT_EQ(Record(moved).top, 24);
    EXPECT_LT(slots[moved], slots[VIEWING - 1]) << "before the growth's blocks were all in";
    EXPECT_GT(slots[VIEWING - 1], 100u) << "which came while the viewer waited";
}

// Lines arrive every frame, as from a program that writes without pause: taking them in leaves
// the status line alone while the line shown stays the same, so the busy cell turns all along.
TEST_F(StreamedInput, TheBusyCellTurnsForAsLongAsTheInputComes) {
    constexpr uint64_t kFrames = 300;  // some six turns of the spinner
    Boot(unused);
    ASSERT_TRUE(Write(Lines(50)));
    int line = 50;
    bool fed = true;
    for (uint64_t f = VIEWING; f < VIEWING + kFrames; ++f)
        At(f, [&] {
            std::string more;
            for (int k = 0; k < 20; ++k) more += "line " + std::to_string(++line) + "\n";
            fed = fed && Feed(more);
        });
    int32_t taken = 0;
    At(VIEWING + kFrames, [&] {
        taken = lastLoadedLine(state.filemem);
        pc::PushKey(KEY_ESC);
    });
    ASSERT_EQ(RunPipe(), 0);
    ASSERT_TRUE(fed);
    EXPECT_EQ(taken, line) << "every line came in";

    const std::string spinner = "|/-\\";
    uint64_t first = VIEWING;
    while (first < VIEWING + kFrames &&
           spinner.find(static_cast<char>(Record(first).busychar)) == std::string::npos)
        ++first;
    ASSERT_LT(first, VIEWING + 40) << "the spinner turned within a turn";
    std::set<char> shown;
    int still = 0;
    for (uint64_t f = first; f < VIEWING + kFrames; ++f) {
        const char c = static_cast<char>(Record(f).busychar);
        if (spinner.find(c) == std::string::npos) ++still;
        shown.insert(c);
    }
    EXPECT_EQ(still, 0) << "frames whose busy cell showed no spinner";
    EXPECT_GE(shown.size(), 4u) << "every position of the spinner";
    EXPECT_EQ(Record(VIEWING + kFrames - 1).shownline, 1) << "the first page stayed";
}

}  // namespace
