// The start on a file larger than memory: the first page is drawn from the first block, and the
// rest of the blocks the file memory holds come while the viewer waits for the first key, so
// that paging through them reads nothing more; a key pressed at once is served before they are
// all there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/program_state.h"
#include "filemem/file_memory.h"
#include "filemem/file_memory_record.h"
#include "view/view.h"
#include "viewer_run.h"

namespace {

using namespace drivertest;

constexpr int LINES = 200000;
constexpr size_t HEAP = 4 << 20;  // a part of the file: about a hundred blocks

class Preload : public ViewerRun {
protected:
    void SetUp() override {
        ViewerRun::SetUp();
        path = WriteFile("big.txt", Lines(LINES, 70));
        Boot(path, HEAP);
    }
    std::string path;
};

TEST_F(Preload, FirstPageFromOneBlockTheRestWhileWaiting) {
    uint32_t slotsatfirst = 0, slotsidle = 0;
    uint64_t readsidle = 0, readsafter = 0, firstpage = 0;
    for (uint64_t f = 1; f < VIEWING; ++f)
        At(f, [&, f] {
            if (firstpage == 0 && state.filemem && Record(f).shownline == 1) {
                firstpage = f;
                slotsatfirst = slotsInUse(state.filemem);
            }
        });
    At(VIEWING - 1, [&] {
        slotsidle = slotsInUse(state.filemem);
        readsidle = fileReads(state.filemem);
    });
    // Page after page through what the slots hold.
    for (int k = 0; k < 40; ++k) KeyAt(VIEWING + 200 * k, KEY_PGDN);
    At(VIEWING + 200 * 40, [&] {
        readsafter = fileReads(state.filemem);
        pc::PushKey(KEY_ESC);
    });
    ASSERT_EQ(Run(path), 0);
    ASSERT_NE(firstpage, 0u);
    EXPECT_EQ(slotsatfirst, 1u);
    EXPECT_GT(slotsidle, 50u);
    EXPECT_EQ(readsafter, readsidle) << "the pages were in memory";
    EXPECT_EQ(Record(VIEWING + 200 * 40 - 1).shownline, 1 + 40 * 23);
}

TEST_F(Preload, FirstPageIsInVideoMemoryBeforeTheFade) {
    std::vector<bool> inmemory(VIEWING, false);
    for (uint64_t f = 1; f < VIEWING; ++f)
        At(f, [&, f] {
            const uint8_t* row = pc::VideoMemory() + 16000;  // the view's first row
            std::string chars;
            for (int k = 0; k < 6; ++k) chars += static_cast<char>(row[2 * k]);
            inmemory[f] = chars == "line 1";
        });
    At(VIEWING, [&] { pc::PushKey(KEY_ESC); });
    ASSERT_EQ(Run(path), 0);
    // The first frame of the fade-out: the grey of the DOS screen darkens.
    uint64_t fade = 1;
    while (fade < VIEWING && Record(fade).dac[7][0] == Record(1).dac[7][0]) ++fade;
    ASSERT_LT(fade, VIEWING);
    EXPECT_TRUE(inmemory[fade]);
    EXPECT_NE(Record(fade).shownline, 1) << "and not yet on the screen";
}

TEST_F(Preload, KeyAtOnceComesBeforeTheRestOfTheBlocks) {
    Boot(path, 0);  // the default heap holds the whole file: some hundred blocks to load
    // Down pressed while the viewer fades in waits for the command loop, which serves it
    // before it loads anything more.
    KeyAt(20, KEY_DOWN);
    std::vector<int> preloading(VIEWING, -1), tops(VIEWING, 0);
    for (uint64_t f = 1; f < VIEWING; ++f)
        At(f, [&, f] {
            if (!state.filemem || !state.view) return;
            preloading[f] = state.filemem->preloading;
            tops[f] = state.view->top;
        });
    At(VIEWING, [&] { pc::PushKey(KEY_ESC); });
    ASSERT_EQ(Run(path), 0);
    uint64_t moved = 0;
    while (moved < VIEWING && tops[moved] != 2) ++moved;
    ASSERT_LT(moved, VIEWING) << "the key was served";
    EXPECT_EQ(preloading[moved], 1) << "before the rest of the blocks";
    EXPECT_EQ(preloading[VIEWING - 1], 0) << "which came after it";
}

}  // namespace
