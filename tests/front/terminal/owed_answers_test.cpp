// The answers still owed to the display's questions, taken in before the terminal is given
// back, on a real pseudo-terminal: everything up to the status answer goes, what follows it
// stays for the next program.
#include "front/terminal/owed_answers.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace {

constexpr int64_t kLongWait = 10'000'000'000;  // never reached where the terminal answers

struct Pty {
    int master = -1, slave = -1;
    Pty() {
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return;
        termios raw{};
        tcgetattr(slave, &raw);
        cfmakeraw(&raw);
        tcsetattr(slave, TCSANOW, &raw);
        fcntl(slave, F_SETFL, fcntl(slave, F_GETFL) | O_NONBLOCK);
    }
    ~Pty() {
        if (master >= 0) close(master);
        if (slave >= 0) close(slave);
    }
    void Type(const std::string& bytes) const {
        ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // What the program side could still read.
    std::string Left() const {
        std::string left;
        char bytes[256];
        for (;;) {
            pollfd p{slave, POLLIN, 0};
            if (poll(&p, 1, 0) <= 0) break;
            const ssize_t n = read(slave, bytes, sizeof bytes);
            if (n <= 0) break;
            left.append(bytes, static_cast<size_t>(n));
        }
        return left;
    }
    // What the program side wrote, as much as there is.
    std::string Asked() const {
        std::string asked;
        char bytes[256];
        for (;;) {
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, 0) <= 0) break;
            const ssize_t n = read(master, bytes, sizeof bytes);
            if (n <= 0) break;
            asked.append(bytes, static_cast<size_t>(n));
        }
        return asked;
    }
};

TEST(OwedAnswers, EverythingUpToTheStatusAnswerGoesAndWhatFollowsStays) {
    const struct {
        std::string terminal;  // what the terminal has written when the wait begins
        bool answered;
        std::string left;
    } cases[] = {
        {"\x1b[0n", true, ""},
        // Three pictures' device attributes, kitty's answer, then the status; the user types on.
        {"\x1b[?62;c\x1b[?62;c\x1b_Gi=31;OK\x1b\\\x1b[?62;c\x1b[0nls\r", true, "ls\r"},
        // mlterm's long answer, a sixel terminal's registers; "malfunction" is an answer too.
        {"\x1b[?63;1;2;3;4;6;7;15;18;22;29c\x1b[?1;0;256S\x1b[3n\x1b[0n", true, "\x1b[0n"},
        // Things that look a little like the status answer are not it.
        {"\x1b[0m\x1b[1n\x1b\x1b[0n\x1b[B", true, "\x1b[B"},
        {"\x1b[?62;c62;c", false, ""},
    };
    for (const auto& c : cases) {
        Pty pty;
        ASSERT_GE(pty.master, 0);
        pty.Type(c.terminal);
        // A terminal that does not answer is waited for a short time.
        const int64_t wait = c.answered ? kLongWait : 50'000'000;
        EXPECT_EQ(front::SwallowOwedAnswers(pty.slave, wait), c.answered) << c.terminal;
        EXPECT_EQ(pty.Left(), c.left) << c.terminal;
        EXPECT_EQ(pty.Asked(), "\x1b[5n") << c.terminal;
    }
}

TEST(OwedAnswers, AnswersThatComeOnlyAfterTheQuestionAreAwaited) {
    Pty pty;
    ASSERT_GE(pty.master, 0);
    // The terminal is still busy with two pictures: their answers come once it has read the
    // status question, and the keys typed after.
    std::thread terminal([&pty] {
        std::string asked;
        char bytes[64];
        while (asked.find("\x1b[5n") == std::string::npos) {
            pollfd p{pty.master, POLLIN, 0};
            if (poll(&p, 1, 10'000) <= 0) return;
            const ssize_t n = read(pty.master, bytes, sizeof bytes);
            if (n <= 0) return;
            asked.append(bytes, static_cast<size_t>(n));
        }
        pty.Type("\x1b[?62;c\x1b[?62;c");
        pty.Type("\x1b[0nfg\r");
    });
    const bool answered = front::SwallowOwedAnswers(pty.slave, kLongWait);
    terminal.join();
    EXPECT_TRUE(answered);
    EXPECT_EQ(pty.Left(), "fg\r");
}

TEST(OwedAnswers, ATerminalThatHasGoneEndsTheWait) {
    Pty pty;
    ASSERT_GE(pty.master, 0);
    pty.Type("\x1b[?62;c");
    close(pty.master);
    pty.master = -1;
    EXPECT_FALSE(front::SwallowOwedAnswers(pty.slave, kLongWait));
}

}  // namespace
