// The start on a file larger than memory: the first page is drawn from the first block, and the
// rest of the blocks the file memory holds come while the viewer waits for the first key, so
// that paging through them reads nothing more; a key pressed at once is served before they are
// all there.
#include <gtest/gtest.h>

#include <string>

#include "driver/program_state.h"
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

TEST_F(Preload, KeyAtOnceComesBeforeTheRestOfTheBlocks) {
    Boot(path, 0);  // the default heap holds the whole file: some hundred blocks to load
    bool preloading = false;
    int32_t top = 0;
    // Down as soon as the command loop reads keys: it is served at once, and the line after
    // it shows.
    KeyAt(VIEWING - 40, KEY_DOWN);
    At(VIEWING - 38, [&] {
        preloading = state.filemem->preloading != 0;
        top = state.view->top;
    });
    At(VIEWING + 100, [&] { pc::PushKey(KEY_ESC); });
    ASSERT_EQ(Run(path), 0);
    EXPECT_TRUE(preloading) << "the key came before the blocks";
    EXPECT_EQ(top, 2);
}

}  // namespace
