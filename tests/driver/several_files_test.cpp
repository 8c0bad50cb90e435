// Several files on the command line: :n and :p move between them, each kept at its place, the
// status line names the one shown, and one that cannot be opened is passed over.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/program_state.h"
#include "viewer_run.h"

namespace {

using namespace drivertest;

constexpr uint16_t KEY_COLON = 0x273A, KEY_P = 0x1970;

class SeveralFiles : public ViewerRun {
protected:
    void SetUp() override {
        ViewerRun::SetUp();
        a = WriteFile("a.txt", Lines(100));
        b = WriteFile("b.txt", Lines(300, 100));
        c = WriteFile("c.txt", "only line\n");
    }
    // :n or :p at frame f, the two keys at once as typed.
    void Switch(uint64_t f, uint16_t key) {
        At(f - 1, [key] {
            pc::PushKey(KEY_COLON);
            pc::PushKey(key);
        });
    }
    static bool Names(const FrameRecord& r, const std::string& name) {
        return r.statusrow.find(name) != std::string::npos;
    }
    std::string a, b, c;
};

TEST_F(SeveralFiles, ColonNAndColonPKeepEachFileAtItsPlace) {
    Boot(a);
    const std::string missing = dir + "/missing.txt";
    KeyAt(VIEWING, KEY_PGDN);             // a: top 24
    Switch(VIEWING + 20, KEY_N);          // b, first page
    KeyAt(VIEWING + 40, KEY_CTRL_RIGHT);  // b: 4 columns right
    KeyAt(VIEWING + 80, KEY_PGDN);        // b: top 24
    KeyAt(VIEWING + 100, KEY_PGDN);       // b: top 47
    Switch(VIEWING + 120, KEY_N);         // c (missing.txt was left out at the start)
    Switch(VIEWING + 140, KEY_N);         // no next file: stays on c
    Switch(VIEWING + 160, KEY_P);         // b at its place
    Switch(VIEWING + 180, KEY_P);         // a at its place
    Switch(VIEWING + 200, KEY_P);         // no previous file
    KeyAt(VIEWING + 220, KEY_ESC);
    ASSERT_EQ(Run({a, missing, b, c}), 0);
    EXPECT_TRUE(Names(Record(VIEWING + 10), "a.txt"));
    EXPECT_EQ(Record(VIEWING + 10).top, 24);
    EXPECT_TRUE(Names(Record(VIEWING + 30), "b.txt"));
    EXPECT_EQ(Record(VIEWING + 30).top, 1);
    EXPECT_EQ(Record(VIEWING + 110).top, 47);
    EXPECT_TRUE(Names(Record(VIEWING + 130), "c.txt"));
    EXPECT_TRUE(Names(Record(VIEWING + 150), "c.txt"));
    EXPECT_TRUE(Names(Record(VIEWING + 170), "b.txt"));
    EXPECT_EQ(Record(VIEWING + 170).top, 47);
    EXPECT_EQ(Record(VIEWING + 170).hoff, 4);
    EXPECT_TRUE(Names(Record(VIEWING + 190), "a.txt"));
    EXPECT_EQ(Record(VIEWING + 190).top, 24);
    EXPECT_EQ(Record(VIEWING + 190).hoff, 0);
    EXPECT_TRUE(Names(Record(VIEWING + 210), "a.txt"));
}

TEST_F(SeveralFiles, AFileGoneSinceTheStartIsPassedOverWithANotice) {
    Boot(a);
    At(VIEWING, [this] { unlink(b.c_str()); });
    Switch(VIEWING + 20, KEY_N);  // b is gone: c
    Switch(VIEWING + 40, KEY_P);  // b is gone, nothing before it but a
    Switch(VIEWING + 60, KEY_N);  // b is gone, and c is the last
    KeyAt(VIEWING + 80, KEY_ESC);
    ASSERT_EQ(Run({a, b, c}), 0);
    EXPECT_TRUE(Names(Record(VIEWING + 30), "c.txt"));
    EXPECT_TRUE(Names(Record(VIEWING + 30), "b.txt: No such file or directory, passed over"))
        << Record(VIEWING + 30).statusrow;
    EXPECT_TRUE(Names(Record(VIEWING + 50), "a.txt"));
    EXPECT_TRUE(Names(Record(VIEWING + 70), "c.txt"));
}

TEST_F(SeveralFiles, NoFileThatCanBeViewedEndsTheProgram) {
    const std::string one = dir + "/one.txt", two = dir + "/two.txt";
    Boot(one);
    EXPECT_EXIT(Run({one, two}), testing::ExitedWithCode(1), "None of the files can be viewed");
}

}  // namespace
