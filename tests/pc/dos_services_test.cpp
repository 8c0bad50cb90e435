// DOS services: temporary files and the printer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "pc/pc.h"
#include "pc_test_support.h"

using namespace pctest;

namespace {

std::string TempPath(const char* name) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/" + name + std::to_string(getpid());
}

TEST(TempFiles, AreNewPrivateAndNamedByThePrefix) {
    char a[256], b[256];
    int fa = DosCreateTempFile("vexo", a, sizeof a);
    int fb = DosCreateTempFile("vexo", b, sizeof b);
    ASSERT_GE(fa, 0);
    ASSERT_GE(fb, 0);
    EXPECT_STRNE(a, b);
    std::string name = std::string(a).substr(std::string(a).rfind('/') + 1);
    EXPECT_EQ(name.rfind("vexo", 0), 0u);
    struct stat st {};
    ASSERT_EQ(fstat(fa, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(write(fa, "x", 1), 1);
    close(fa);
    close(fb);
    unlink(a);
    unlink(b);
}

TEST(TempFiles, RefuseWhatCannotBeMade) {
    char small[8];
    EXPECT_EQ(DosCreateTempFile("vexo", small, sizeof small), -1);
    EXPECT_EQ(errno, ENAMETOOLONG);
    char path[256];
    EXPECT_EQ(DosCreateTempFile("../evil", path, sizeof path), -1);
    EXPECT_EQ(errno, EINVAL);
}

// Death tests run their body again in the child, so the files have fixed names.
std::string Made(const char* name) {
    const char* dir = std::getenv("TMPDIR");
    std::string path = std::string(dir && *dir ? dir : "/tmp") + "/" + name;
    int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0600);
    if (fd >= 0) close(fd);
    return path;
}

TEST(TempFilesDeath, RegisteredFileIsRemovedAtExit) {
    std::string kept = Made("vexo-test-exit-kept"), gone = Made("vexo-test-exit-gone");
    EXPECT_EXIT(
        {
            DosRemoveAtExit(kept.c_str());
            DosRemoveAtExit(gone.c_str());
            DosForgetTempFile(kept.c_str());  // the program deleted it itself, say
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_NE(access(gone.c_str(), F_OK), 0);
    EXPECT_EQ(access(kept.c_str(), F_OK), 0);
    unlink(kept.c_str());
}

TEST(TempFilesDeath, RegisteredFileIsRemovedOnACrash) {
    std::string path = Made("vexo-test-crash-gone");
    EXPECT_EXIT(
        {
            DosRemoveAtExit(path.c_str());
            std::abort();
        },
        testing::KilledBySignal(SIGABRT), "");
    EXPECT_NE(access(path.c_str(), F_OK), 0);
}

TEST(Printer, AFileIsReadyAndTakesBytesAsTheyAre) {
    std::string path = TempPath("vexo-printer-");
    unlink(path.c_str());
    pc::Settings s = VirtualSettings();
    s.printer = path;
    s.printerutf8 = false;  // for a DOS printer
    BootVirtual(s);
    EXPECT_EQ(BiosPrinterStatus(0) & 0xB9, 0x90);
    EXPECT_NE(BiosPrinterStatus(1) & 0xB9, 0x90);  // there is no LPT2
    EXPECT_EQ(PrinterWrite("line 1\r\n", 8), 8u);
    EXPECT_EQ(PrinterWrite("\x1b"
                           "E\r\n",
                           4),
              4u);
    pc::Shutdown();
    std::ifstream in(path, std::ios::binary);
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_EQ(got.str(),
              "line 1\r\n\x1b"
              "E\r\n");
    // A second session appends.
    BootVirtual(s);
    PrinterWrite("more\r\n", 6);
    pc::Shutdown();
    std::ifstream again(path, std::ios::binary);
    std::stringstream all;
    all << again.rdbuf();
    EXPECT_EQ(all.str(),
              "line 1\r\n\x1b"
              "E\r\nmore\r\n");
    unlink(path.c_str());
}

// By default the printer writes text as a Linux file holds it: each PC character as its UTF-8,
// CR LF as LF; a CR that ends no line stays.
TEST(Printer, WritesUtf8WithLineFeedsByDefault) {
    struct {
        const char* sent;
        const char* written;
    } cases[] = {
        {"caf\x82 \xB0\xB1\xB2 \xC9\xCD\xBB\r\n",
         "caf\u00E9 \u2591\u2592\u2593 \u2554\u2550\u2557\n"},
        {"\r\n\r\n", "\n\n"},
        {"over\rstrike\r\n", "over\rstrike\n"},
        {"tab\tfeed\f\r\n", "tab\tfeed\f\n"},
        {"\x01\x7F\xFF\r\n", "\u263A\u2302\u00A0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        std::string path = TempPath("vexo-printer-utf8-");
        unlink(path.c_str());
        pc::Settings s = VirtualSettings();
        s.printer = path;
        BootVirtual(s);
        // In two writes, as the viewer sends a row and then its line end.
        const size_t cut = std::strlen(c.sent) - 2;
        EXPECT_EQ(PrinterWrite(c.sent, cut), cut);
        EXPECT_EQ(PrinterWrite(c.sent + cut, 2), 2u);
        pc::Shutdown();
        std::ifstream in(path, std::ios::binary);
        std::stringstream got;
        got << in.rdbuf();
        EXPECT_EQ(got.str(), c.written);
        unlink(path.c_str());
    }
}

TEST(Printer, NotReadyWhenItCannotBeOpened) {
    pc::Settings s = VirtualSettings();
    s.printer = "/nonexistent-dir/lpt1";
    BootVirtual(s);
    uint8_t status = BiosPrinterStatus(0);
    EXPECT_NE(status & 0xB9, 0x90);
    EXPECT_EQ(PrinterWrite("x", 1), 0u);
}

TEST(Printer, NotReadyWithoutSpooler) {
    const char* old = std::getenv("PATH");
    std::string saved = old ? old : "";
    setenv("PATH", "/nonexistent", 1);
    pc::Settings s = VirtualSettings();
    s.printer = "";
    BootVirtual(s);
    setenv("PATH", saved.c_str(), 1);
    EXPECT_NE(BiosPrinterStatus(0) & 0xB9, 0x90);
    EXPECT_EQ(PrinterWrite("x", 1), 0u);
}

// A printer that cannot take a page now, whatever it is, is not ready: the program neither waits
// for it nor dies of it. A watchdog ends the test if a call blocks.
struct Watchdog {
    Watchdog() { alarm(20); }
    ~Watchdog() { alarm(0); }
};

// A pipe: a read end kept or closed, the write end named by /proc/self/fd.
struct PrinterPipe {
    int fds[2] = {-1, -1};
    PrinterPipe() { EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0); }
    ~PrinterPipe() {
        for (int fd : fds)
            if (fd >= 0) close(fd);
    }
    std::string WriteEnd() const { return "/proc/self/fd/" + std::to_string(fds[1]); }
};

TEST(Printer, OneThatCannotTakeThePageNowIsNotReadyAndNeverBlocks) {
    Watchdog watchdog;
    // A named pipe that nobody reads: the open would wait for a reader.
    const std::string fifo = TempPath("vexo-lpt-fifo-");
    unlink(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    pc::Settings s = VirtualSettings();
    s.printer = fifo;
    BootVirtual(s);
    EXPECT_NE(BiosPrinterStatus(0) & 0xB9, 0x90) << "a named pipe without a reader";
    EXPECT_EQ(PrinterWrite("x\r\n", 3), 0u);
    pc::Shutdown();
    unlink(fifo.c_str());

    // A pipe whose reader takes nothing: once it is full the printer is busy, and the writes
    // return.
    {
        PrinterPipe full;
        s.printer = full.WriteEnd();
        BootVirtual(s);
        EXPECT_EQ(BiosPrinterStatus(0) & 0xB9, 0x90);
        const std::string line(4000, 'x');
        size_t taken = 0;
        for (int i = 0; i < 100; ++i) taken += PrinterWrite(line.data(), line.size());
        EXPECT_GT(taken, 0u);
        EXPECT_LT(taken, 100 * line.size());
        EXPECT_NE(BiosPrinterStatus(0) & 0xB9, 0x90) << "a full pipe";
        pc::Shutdown();
    }

    // A pipe whose reader has gone (VEXO_PRINTER=/dev/stdout, vexo ... | true): SIGPIPE would
    // end the program.
    {
        PrinterPipe gone;
        close(gone.fds[0]);
        gone.fds[0] = -1;
        s.printer = gone.WriteEnd();
        BootVirtual(s);
        EXPECT_NE(BiosPrinterStatus(0) & 0xB9, 0x90) << "a pipe without a reader";
        PrinterWrite("page\r\n", 6);
        EXPECT_NE(BiosPrinterStatus(0) & 0xB9, 0x90) << "a pipe without a reader, after a write";
        pc::Shutdown();
    }
}

// The machine never writes a file the program reads, by any name that leads to it.
TEST(Printer, RefusesTheFileTheProgramReads) {
    const std::string viewed = TempPath("vexo-viewed-");
    const std::string link = viewed + ".link", hard = viewed + ".hard";
    {
        std::ofstream out(viewed, std::ios::binary);
        out << "the viewed text\n";
    }
    unlink(link.c_str());
    unlink(hard.c_str());
    ASSERT_EQ(symlink(viewed.c_str(), link.c_str()), 0);
    ASSERT_EQ(::link(viewed.c_str(), hard.c_str()), 0);
    for (const std::string& name : {viewed, link, hard}) {
        pc::Settings s = VirtualSettings();
        s.printer = name;
        BootVirtual(s);
        const int fd = DosOpenReadOnly(viewed.c_str());
        ASSERT_GE(fd, 0);
        EXPECT_NE(BiosPrinterStatus(0) & 0xB9, 0x90) << name;
        EXPECT_EQ(PrinterWrite("printed\r\n", 9), 0u) << name;
        pc::Shutdown();
        close(fd);
        std::ifstream in(viewed, std::ios::binary);
        std::stringstream got;
        got << in.rdbuf();
        EXPECT_EQ(got.str(), "the viewed text\n") << name;
    }
    // Another file is printed to as ever.
    pc::Settings s = VirtualSettings();
    s.printer = link;
    BootVirtual(s);
    EXPECT_EQ(BiosPrinterStatus(0) & 0xB9, 0x90);
    pc::Shutdown();
    unlink(link.c_str());
    unlink(hard.c_str());
    unlink(viewed.c_str());
}

// The DOS open takes regular files only, and waits for nothing.
TEST(DosFiles, OpenReadOnlyTakesOnlyARegularFileAndNeverWaits) {
    Watchdog watchdog;
    const std::string file = TempPath("vexo-open-file-"), fifo = TempPath("vexo-open-fifo-"),
                      link = TempPath("vexo-open-link-");
    {
        std::ofstream out(file);
        out << "text\n";
    }
    unlink(fifo.c_str());
    unlink(link.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
    const struct {
        std::string path;
        int error;  // 0: opens
    } cases[] = {
        {file, 0},        {link, 0},
        {fifo, EINVAL},   {"/dev/null", EINVAL},
        {"/tmp", EISDIR}, {file + ".none", ENOENT},
    };
    for (const auto& c : cases) {
        errno = 0;
        const int fd = DosOpenReadOnly(c.path.c_str());
        if (c.error != 0) {
            EXPECT_EQ(fd, -1) << c.path;
            EXPECT_EQ(errno, c.error) << c.path;
            continue;
        }
        ASSERT_GE(fd, 0) << c.path;
        const int flags = fcntl(fd, F_GETFL);
        EXPECT_EQ(flags & O_ACCMODE, O_RDONLY) << c.path;
        EXPECT_EQ(flags & O_NONBLOCK, 0) << c.path << ": reads must wait for the disk";
        EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0) << c.path << ": inherited by programs";
        char buf[8];
        EXPECT_EQ(read(fd, buf, sizeof buf), 5) << c.path;
        close(fd);
    }
    unlink(link.c_str());
    unlink(fifo.c_str());
    unlink(file.c_str());
}

// A print spooler standing in for lpr: each job goes to a file of its own, job.PID, and the
// descriptors it was started with to fds.PID; then it runs on for as long as the test says.
class Spooler : public testing::Test {
protected:
    void SetUp() override {
        dir = TempPath("vexo-spool-");
        mkdir(dir.c_str(), 0700);
        const char* old = std::getenv("PATH");
        savedpath = old ? old : "";
        setenv("PATH", (dir + ":/usr/bin:/bin").c_str(), 1);
        Script("exit 0");
    }
    void TearDown() override {
        setenv("PATH", savedpath.c_str(), 1);
        for (pid_t pid : spoolers) kill(pid, SIGTERM);
        std::filesystem::remove_all(dir);
    }
    // What the spooler does after it has taken its job.
    void Script(const std::string& then) {
        std::ofstream script(dir + "/lpr");
        script << "#!/bin/sh\n"
               << "for fd in /proc/$$/fd/*; do readlink $fd; done > " << dir << "/fds.$$\n"
               << "cat > " << dir << "/tmp.$$ && mv " << dir << "/tmp.$$ " << dir << "/job.$$\n"
               << then << "\n";
        script.close();
        chmod((dir + "/lpr").c_str(), 0700);
    }
    static std::string Contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream got;
        got << in.rdbuf();
        return got.str();
    }
    // Waits up to 10 s for n jobs; their pages, sorted, and their descriptor lists.
    std::vector<std::string> Jobs(size_t n, std::vector<std::string>* fds = nullptr) {
        std::vector<std::string> pages;
        for (int tries = 0; tries < 100; ++tries) {
            pages.clear();
            spoolers.clear();
            if (fds) fds->clear();
            for (const auto& e : std::filesystem::directory_iterator(dir)) {
                const std::string name = e.path().filename();
                if (name.rfind("job.", 0) != 0) continue;
                const std::string pid = name.substr(4);
                spoolers.push_back(std::stoi(pid));
                pages.push_back(Contents(e.path()));
                if (fds) fds->push_back(Contents(dir + "/fds." + pid));
            }
            if (pages.size() >= n) break;
            usleep(100'000);
        }
        std::sort(pages.begin(), pages.end());
        return pages;
    }
    std::string dir, savedpath;
    std::vector<pid_t> spoolers;
};

std::string PageOfRows(int from, int to) {
    std::string page;
    for (int i = from; i <= to; ++i) page += "row " + std::to_string(i) + "\r\n";
    return page;
}

TEST_F(Spooler, SendsOneJobPerPageOf25Lines) {
    pc::Settings s = VirtualSettings();
    s.printer = "";
    s.printerutf8 = false;
    BootVirtual(s);
    EXPECT_EQ(BiosPrinterStatus(0) & 0xB9, 0x90);
    const std::string rows = PageOfRows(1, 30);
    for (size_t at = 0; at < rows.size();) {
        const size_t line = rows.find('\n', at) + 1 - at;
        EXPECT_EQ(PrinterWrite(rows.data() + at, line), line);
        at += line;
    }
    pc::Shutdown();  // sends the unfinished second page
    std::vector<std::string> want = {PageOfRows(1, 25), PageOfRows(26, 30)};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(Jobs(2), want);
}

// The spooler runs beside the program: one that never returns holds up nothing, and it is
// handed the page and no other file of the program's, even one a library left inheritable.
TEST_F(Spooler, RunsBesideTheProgramWithOnlyThePage) {
    Script("exec sleep 30");
    const std::string secret = dir + "/secret";
    const int leaky = open(secret.c_str(), O_CREAT | O_RDWR, 0600);  // no O_CLOEXEC
    ASSERT_GE(leaky, 0);
    pc::Settings s = VirtualSettings();
    s.printer = "";
    s.printerutf8 = false;
    BootVirtual(s);
    const std::string page = PageOfRows(1, 25);
    for (int job = 0; job < 3; ++job) {
        EXPECT_EQ(BiosPrinterStatus(0) & 0xB9, 0x90) << job;
        EXPECT_EQ(PrinterWrite(page.data(), page.size()), page.size());
    }
    pc::Shutdown();
    close(leaky);
    std::vector<std::string> fds;
    EXPECT_EQ(Jobs(3, &fds), std::vector<std::string>(3, page));
    for (const std::string& list : fds) {
        EXPECT_EQ(list.find("secret"), std::string::npos) << list;
    }
}

TEST_F(Spooler, CountsUtf8PagesByTheirLineFeeds) {
    pc::Settings s = VirtualSettings();
    s.printer = "";
    BootVirtual(s);
    std::string first, second;
    for (int i = 1; i <= 30; ++i) {
        const std::string line = "\xB0 " + std::to_string(i) + "\r\n";
        (i <= 25 ? first : second) += "\u2591 " + std::to_string(i) + "\n";
        EXPECT_EQ(PrinterWrite(line.data(), line.size()), line.size());
    }
    pc::Shutdown();
    std::vector<std::string> want = {first, second};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(Jobs(2), want);
}

}  // namespace
