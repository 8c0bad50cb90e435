// The DOS layer's copy beside the program: a nameless file filled from a reading routine while
// the program reads it, stopped at its limit, at a write that fails, or when asked.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>

#include "pc/machine.h"
#include "pc/pc.h"
#include "pc_test_support.h"

using namespace pctest;

namespace {

// A source that hands out text in pieces of a given size, then ends or fails.
struct Pieces {
    std::string text;
    size_t piece;
    bool fail = false;  // at the end: fail instead of ending
    size_t at = 0;
};

long ReadPieces(void* context, uint8_t* buf, size_t size, char* why, size_t whysize) {
    auto* p = static_cast<Pieces*>(context);
    if (p->at == p->text.size()) {
        if (!p->fail) return 0;
        std::snprintf(why, whysize, "the source broke");
        return -1;
    }
    const size_t n = std::min({size, p->piece, p->text.size() - p->at});
    std::memcpy(buf, p->text.data() + p->at, n);
    p->at += n;
    return static_cast<long>(n);
}

long ReadHandle(void* context, uint8_t* buf, size_t size, char* why, size_t whysize) {
    const long n = DosCopyRead(*static_cast<int*>(context), buf, size);
    if (n < 0) std::snprintf(why, whysize, "%s", std::strerror(errno));
    return n;
}

DosCopyStatus AwaitEnd() {
    DosCopyStatus st{};
    for (int i = 0; i < 300; ++i) {
        DosAwaitCopy(INT64_MAX - 1, 100);
        DosGetCopyStatus(&st);
        if (st.phase != COPY_RUNNING) break;
    }
    return st;
}

std::string Contents(int handle, int64_t bytes) {
    std::string text(static_cast<size_t>(bytes), '\0');
    EXPECT_EQ(pread(handle, text.data(), text.size(), 0), bytes);
    return text;
}

class DosCopy : public testing::Test {
protected:
    void Start(pc::Settings s, DosCopySource source, void* context) {
        BootVirtual(s);
        handle = DosStartCopy(source, context, folder, sizeof folder);
        ASSERT_GE(handle, 0) << std::strerror(errno);
    }
    void TearDown() override {
        DosStopCopy();
        if (handle >= 0) close(handle);
    }
    int handle = -1;
    char folder[256] = "";
};

TEST_F(DosCopy, FillsANamelessFileTheProgramCanOnlyRead) {
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "line " + std::to_string(i) + "\n";
    Pieces source{text, 777};
    Start(VirtualSettings(), ReadPieces, &source);
    const DosCopyStatus st = AwaitEnd();
    EXPECT_EQ(st.phase, COPY_ENDED);
    EXPECT_EQ(st.bytes, static_cast<int64_t>(text.size()));
    EXPECT_EQ(Contents(handle, st.bytes), text);
    struct stat info {};
    ASSERT_EQ(fstat(handle, &info), 0);
    EXPECT_EQ(info.st_nlink, 0u);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(fcntl(handle, F_GETFL) & O_ACCMODE, O_RDONLY);
    EXPECT_EQ(fcntl(handle, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
}

// Where the copy stops, and what it says: the limit cuts it to the byte, a source that ends
// exactly there has ended, and a failing source passes on its reason.
struct StopCase {
    const char* title;
    size_t length;
    bool fail;
    size_t limit;
    uint8_t phase;
    int64_t bytes;
    const char* why;
};

TEST_F(DosCopy, StopsWhereItMust) {
    const StopCase cases[] = {
        {"longer than the limit", 100000, false, 65536, COPY_LIMIT, 65536, ""},
        {"exactly the limit", 65536, false, 65536, COPY_ENDED, 65536, ""},
        {"below the limit", 1000, false, 65536, COPY_ENDED, 1000, ""},
        {"a failing source", 5000, true, 0, COPY_FAILED, 5000, "the source broke"},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.title);
        Pieces source{std::string(c.length, 'x'), 4096, c.fail};
        pc::Settings s = VirtualSettings();
        s.templimit = c.limit;
        Start(s, ReadPieces, &source);
        const DosCopyStatus st = AwaitEnd();
        EXPECT_EQ(st.phase, c.phase);
        EXPECT_EQ(st.bytes, c.bytes);
        EXPECT_STREQ(st.why, c.why);
        if (c.limit) {
            EXPECT_EQ(st.limit, static_cast<int64_t>(c.limit));
        }
        TearDown();
        handle = -1;
    }
}

TEST_F(DosCopy, TheDefaultLimitIsAShareOfTheFolder) {
    Pieces source{"x\n", 2};
    Start(VirtualSettings(), ReadPieces, &source);
    DosCopyStatus st = AwaitEnd();
    EXPECT_GT(st.limit, 0);
    struct statvfs fs {};
    ASSERT_EQ(statvfs(folder, &fs), 0);
    EXPECT_LE(st.limit, static_cast<int64_t>(fs.f_bavail * fs.f_frsize));
}

// A write the file refuses (here past the file size limit, as a full disk refuses it) stops
// the copy with the folder and the system's reason, and does not end the program.
// Exit code 7 when the copy stopped as it should.
void CopyPastTheFileSizeLimit() {
    const rlimit small{1 << 20, 1 << 20};
    setrlimit(RLIMIT_FSIZE, &small);
    Pieces source{std::string(3 << 20, 'x'), 65536};
    BootVirtual(VirtualSettings());
    char folder[256];
    const int handle = DosStartCopy(ReadPieces, &source, folder, sizeof folder);
    const DosCopyStatus st = AwaitEnd();
    const std::string want = std::string(folder) + ": " + std::strerror(EFBIG);
    const bool right = handle >= 0 && st.phase == COPY_NO_ROOM && st.bytes == (1 << 20);
    std::exit(right && want == st.why ? 7 : 8);
}

TEST(DosCopyDeath, AFailingWriteStopsTheCopyWithItsReason) {
    EXPECT_EXIT(CopyPastTheFileSizeLimit(), testing::ExitedWithCode(7), "");
}

TEST_F(DosCopy, ANonBlockingPipeIsWaitedFor) {
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_NONBLOCK), 0);
    Start(VirtualSettings(), ReadHandle, &fds[0]);
    std::thread writer([&] {
        for (int i = 0; i < 5; ++i) {
            usleep(20000);
            ASSERT_EQ(write(fds[1], "late\n", 5), 5);
        }
        close(fds[1]);
    });
    const DosCopyStatus st = AwaitEnd();
    writer.join();
    EXPECT_EQ(st.phase, COPY_ENDED) << st.why;
    EXPECT_EQ(Contents(handle, st.bytes), "late\nlate\nlate\nlate\nlate\n");
    close(fds[0]);
}

TEST_F(DosCopy, StopsWhileItsSourceWaits) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], "some\n", 5), 5);
    Start(VirtualSettings(), ReadHandle, &fds[0]);
    DosAwaitCopy(0, 5000);
    DosCopyStatus st{};
    DosGetCopyStatus(&st);
    EXPECT_EQ(st.phase, COPY_RUNNING);
    EXPECT_EQ(st.bytes, 5);
    // The writer stays open: the source waits for more, and stopping must not wait with it.
    DosStopCopy();
    close(fds[0]);
    close(fds[1]);
}

TEST_F(DosCopy, SaysWhereAFileCouldNotBeMade) {
    BootVirtual(VirtualSettings());
    Pieces source{"x", 1};
    const char* old = std::getenv("TMPDIR");
    const std::string saved = old ? old : "";
    setenv("TMPDIR", "/nonexistent-folder-of-vexo", 1);
    EXPECT_EQ(DosStartCopy(ReadPieces, &source, folder, sizeof folder), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_STREQ(folder, "/nonexistent-folder-of-vexo");
    if (old)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

}  // namespace

// A copy started up to a bound holds exactly that much and waits, held, until it is allowed
// more; stopping does not wait for it.
TEST_F(DosCopy, WaitsAtItsBoundUntilAllowedMore) {
    std::string text;
    for (int i = 0; i < 50000; ++i) text += "line " + std::to_string(i) + "\n";
    Pieces source{text, 4096};
    BootVirtual(VirtualSettings());
    handle = DosStartCopyUpTo(ReadPieces, &source, folder, sizeof folder, 10000);
    ASSERT_GE(handle, 0) << std::strerror(errno);
    DosCopyStatus st{};
    for (int i = 0; i < 300 && !st.held; ++i) {
        DosAwaitCopy(INT64_MAX - 1, 20);
        DosGetCopyStatus(&st);
    }
    ASSERT_TRUE(st.held);
    EXPECT_EQ(st.phase, COPY_RUNNING);
    EXPECT_EQ(st.bytes, 10000);
    EXPECT_EQ(Contents(handle, st.bytes), text.substr(0, 10000));
    DosAllowCopy(300000);
    st = DosCopyStatus{};
    for (int i = 0; i < 300 && !(st.held && st.bytes > 10000); ++i) {
        DosAwaitCopy(INT64_MAX - 1, 20);
        DosGetCopyStatus(&st);
    }
    EXPECT_TRUE(st.held);
    EXPECT_EQ(st.bytes, 300000);
    DosAllowCopy(INT64_MAX);
    st = AwaitEnd();
    EXPECT_EQ(st.phase, COPY_ENDED);
    EXPECT_FALSE(st.held);
    EXPECT_EQ(Contents(handle, st.bytes), text);
}

TEST_F(DosCopy, StopsWhileHeldAtItsBound) {
    Pieces source{std::string(100000, 'x'), 4096};
    BootVirtual(VirtualSettings());
    handle = DosStartCopyUpTo(ReadPieces, &source, folder, sizeof folder, 5000);
    ASSERT_GE(handle, 0);
    DosCopyStatus st{};
    for (int i = 0; i < 300 && !st.held; ++i) {
        DosAwaitCopy(INT64_MAX - 1, 20);
        DosGetCopyStatus(&st);
    }
    ASSERT_TRUE(st.held);
    DosStopCopy();
    DosGetCopyStatus(&st);
    EXPECT_EQ(st.bytes, 5000);
}
