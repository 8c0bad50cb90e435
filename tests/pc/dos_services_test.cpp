// DOS services: temporary files and the printer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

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

// A print spooler standing in for lpr: each job is appended to a file, with a line after it.
class Spooler : public testing::Test {
protected:
    void SetUp() override {
        dir = TempPath("vexo-spool-");
        mkdir(dir.c_str(), 0700);
        jobs = dir + "/jobs";
        std::ofstream script(dir + "/lpr");
        script << "#!/bin/sh\ncat >> " << jobs << "\necho '--- end of job' >> " << jobs << "\n";
        script.close();
        chmod((dir + "/lpr").c_str(), 0700);
        const char* old = std::getenv("PATH");
        savedpath = old ? old : "";
        setenv("PATH", (dir + ":/usr/bin:/bin").c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", savedpath.c_str(), 1);
        unlink(jobs.c_str());
        unlink((dir + "/lpr").c_str());
        rmdir(dir.c_str());
    }
    std::string Jobs() {
        std::ifstream in(jobs, std::ios::binary);
        std::stringstream got;
        got << in.rdbuf();
        return got.str();
    }
    std::string dir, jobs, savedpath;
};

TEST_F(Spooler, SendsOneJobPerPageOf25Lines) {
    pc::Settings s = VirtualSettings();
    s.printer = "";
    BootVirtual(s);
    EXPECT_EQ(BiosPrinterStatus(0) & 0xB9, 0x90);
    std::string page;
    for (int i = 1; i <= 30; ++i) {
        std::string line = "row " + std::to_string(i) + "\r\n";
        page += line;
        EXPECT_EQ(PrinterWrite(line.data(), line.size()), line.size());
    }
    pc::Shutdown();  // sends the unfinished second page
    std::string first = page.substr(0, page.find("row 26"));
    std::string second = page.substr(page.find("row 26"));
    EXPECT_EQ(Jobs(), first + "--- end of job\n" + second + "--- end of job\n");
}

}  // namespace
