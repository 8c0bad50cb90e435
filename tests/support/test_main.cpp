#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool testsreturned = false;
pid_t mainpid = 0;  // death tests of the fast style fork children that inherit the handler

// Code under test may end the process itself (the program's fatal paths call exit). Outside a
// death test that must not pass for a successful run.
void RefusePrematureExit() {
    if (testsreturned || getpid() != mainpid) return;
    std::fputs("test process ended before its tests returned (exit called by the code?)\n", stderr);
    _exit(1);
}

bool IsDeathTestChild(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strstr(argv[i], "gtest_internal_run_death_test")) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // Before gtest takes its own flags out of argv.
    const bool deathtestchild = IsDeathTestChild(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    mainpid = getpid();
    if (!deathtestchild) std::atexit(RefusePrematureExit);
    int result = RUN_ALL_TESTS();
    testsreturned = true;
    return result;
}
