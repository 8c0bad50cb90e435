// Job control of a display that has taken the terminal, on a real pseudo-terminal with a shell
// of the test's own making: a stop that reaches the program while it runs in the background
// (continued there by a signal from outside) and then one fg.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <ctime>

#include "front/terminal/signals.h"

namespace {

int ttyfd = -1;
termios shellmodes{};

// What the terminal display's give-back does to the terminal: its modes back.
void GiveBackModes() {
    tcsetattr(ttyfd, TCSANOW, &shellmodes);
}

// The program: takes the terminal's signals, says so on ready, and waits until it is continued
// in the foreground, then ends with 0.
[[noreturn]] void Program(int ready) {
    ttyfd = open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (ttyfd < 0 || tcgetattr(ttyfd, &shellmodes) != 0) _exit(10);
    if (!front::InstallTerminalSignals(ttyfd, GiveBackModes)) _exit(11);
    if (write(ready, "r", 1) != 1) _exit(12);
    close(ready);
    for (;;) {
        pollfd p{front::TerminalSignalFd(), POLLIN, 0};
        poll(&p, 1, 1000);
        const front::TerminalEvents events = front::TakeTerminalEvents(true);
        if (events.resumed && tcgetpgrp(ttyfd) == getpgrp()) _exit(0);
    }
}

// Waits up to 30 s (a busy machine) for the child to change state as asked; the status, or -1
// for none.
int WaitState(pid_t child, int options) {
    for (int i = 0; i < 3000; ++i) {
        int status = 0;
        const pid_t got = waitpid(child, &status, options | WNOHANG);
        if (got == child) return status;
        if (got < 0) return -1;
        usleep(10'000);
    }
    return -1;
}

// The shell, the leader of a session on the pseudo-terminal: starts the program as a job in
// the foreground, plays the signals, and says by its exit code how the program fared.
[[noreturn]] void Shell(int slave) {
    if (setsid() < 0 || ioctl(slave, TIOCSCTTY, 0) != 0) _exit(20);
    signal(SIGTTOU, SIG_IGN);  // a shell takes the terminal back without being stopped
    int ready[2];
    if (pipe(ready) != 0) _exit(24);
    const pid_t job = fork();
    if (job == 0) {
        signal(SIGTTOU, SIG_DFL);
        setpgid(0, 0);
        close(slave);
        close(ready[0]);
        Program(ready[1]);
    }
    setpgid(job, job);
    tcsetpgrp(slave, job);
    close(ready[1]);
    // Once the program has taken its signals (however slowly a busy machine starts it).
    char r = 0;
    if (read(ready[0], &r, 1) != 1) _exit(25);
    close(ready[0]);
    // Stopped in the foreground (the terminal's suspend key); the shell takes the terminal.
    kill(job, SIGTSTP);
    if (!WIFSTOPPED(WaitState(job, WUNTRACED))) _exit(21);
    tcsetpgrp(slave, getpgrp());
    // Continued by someone, in the background, and stopped again there.
    kill(job, SIGCONT);
    if (!WIFCONTINUED(WaitState(job, WCONTINUED))) _exit(22);
    usleep(200'000);
    kill(job, SIGTSTP);
    if (!WIFSTOPPED(WaitState(job, WUNTRACED))) _exit(23);
    // One fg.
    tcsetpgrp(slave, job);
    kill(job, SIGCONT);
    const int after = WaitState(job, WUNTRACED);
    if (after != -1 && WIFEXITED(after)) _exit(WEXITSTATUS(after));
    if (after != -1 && WIFSTOPPED(after)) {
        kill(job, SIGKILL);
        _exit(30);  // stopped again: a second fg would be needed
    }
    kill(job, SIGKILL);
    _exit(31);
}

TEST(TerminalStop, AStopInTheBackgroundNeedsOneFg) {
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    const pid_t shell = fork();
    ASSERT_GE(shell, 0);
    if (shell == 0) {
        close(master);
        Shell(slave);
    }
    close(slave);
    int status = 0;
    ASSERT_EQ(waitpid(shell, &status, 0), shell);
    close(master);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 30) << "the program stopped again after one fg";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
