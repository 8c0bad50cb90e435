// The display in the terminal the program runs in. It opens /dev/tty for itself (so standard
// input may be a pipe), takes the terminal over lazily when the program first changes the
// screen, asks the terminal whether it shows pictures, draws the frames as pictures or as
// cells, reads keys through libtermkey and gives everything back on every way out.
#include "front/terminal/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "front/keys/keyboard.h"
#include "front/script/shots.h"
#include "front/terminal/device.h"
#include "front/terminal/key_mode.h"
#include "front/terminal/key_reading.h"
#include "front/terminal/owed_answers.h"
#include "front/terminal/picture_sending.h"
#include "front/terminal/show_choice.h"
#include "front/terminal/signals.h"
#include "front/terminal/terminal_state.h"
#include "front/terminal/terminal_type.h"
#include "pc/machine.h"

namespace front {
namespace {

// How long a lone Esc waits for the rest of a key sequence before it is the Esc key. A terminal
// writes each key's sequence at once, so its bytes come in one read; Esc quits, and a user
// waits this long for every quit.
constexpr int kEscWaitMs = 20;
// How long answers still owed are awaited when the terminal is given back: one that answered
// before answers again, however busy it is with the pictures before; one that did not is
// given the start's wait, and only soon after the questions.
constexpr int64_t kOwedWaitNs = 500'000'000;
constexpr int64_t kLateAnswerNs = 1'000'000'000;

Terminal term;

// Takes in what the terminal still owes to the display's questions, while its input is raw.
// Async-signal-safe.
void SwallowAnswers() {
    if (!term.asked) return;
    if (term.answers.answered) {
        SwallowOwedAnswers(term.fd, kOwedWaitNs);
    } else if (pc::MonotonicNs() - term.askedat < kLateAnswerNs) {
        SwallowOwedAnswers(term.fd, kAnswerWaitNs);
    }
}

// Gives the terminal back: leaves the alternate screen, shows the cursor, gives a sixel
// terminal its own colour registers back, takes in the answers owed, restores the modes.
// Async-signal-safe: used by the stop handler and the emergency stop.
void GiveBack() {
    if (term.fd < 0 || !InTerminalForeground(term.fd)) return;
    WriteText(term.fd, PictureRestoreSequence(term.pictures.protocol));
    WriteText(term.fd, term.pictures.ownregisters);
    WriteText(term.fd, RestoreSequence());
    SwallowAnswers();
    if (term.savedvalid) tcsetattr(term.fd, TCSANOW, &term.saved);
}

// The start ends before the terminal is taken: the answers to its questions that are still on
// their way are taken in first.
void EndUntaken() {
    if (!term.asked || !term.savedvalid) return;
    SetRawInput(term.fd, term.saved);
    SwallowAnswers();
    tcsetattr(term.fd, TCSANOW, &term.saved);
}

void Redraw(const pc::Frame& frame) {
    // What was still on its way is out of date: the whole screen is drawn again.
    DropOutput(&term.output);
    auto [cols, rows] = TerminalSize(term.fd);
    term.screen.cols = cols;
    term.screen.rows = rows;
    pc::SetDisplayRows(rows);
    term.screen.valid = false;
    term.screen.sgrknown = false;
    term.screen.shapeknown = false;
    term.screen.cursor = CursorShape::Hidden;
    term.screen.toosmallshown = false;
    term.screen.outrow = term.screen.outcol = -1;
    RenderFrame(&term.screen, frame, &term.output.bytes);
    FlushOutput(term.fd, &term.output);
}

void TakeOver() {
    SetRawInput(term.fd, term.saved);
    SetNonBlocking(term.fd, true);
    WriteText(term.fd, TakeOverSequence(term.mouse));
    WriteText(term.fd, PictureTakeOverSequence(term.pictures.protocol));
    WriteText(term.fd, term.pictures.moreregisters);
}

void HandleSignalEvents(bool drain) {
    const TerminalEvents events = TakeTerminalEvents(drain);
    if (!term.taken) return;
    if (events.resumed) {
        term.replies.held.clear();  // the rest of an answer cut off was taken in at the stop
        TakeOver();
    }
    if (!events.resumed && !events.resized) return;
    if (ShowsPictures(term)) {
        AskSixelAreaAgain(&term);
        RedrawPicture(&term, events.resumed);
    } else {
        Redraw(pc::LastFrame());
    }
}

void Start() {
    LeaveKeyMode();  // the modes to give back are the shell's
    if (term.fd < 0) {
        std::fprintf(stderr, "vexo: the terminal display needs a terminal: /dev/tty: %s\n",
                     std::strerror(term.openerror));
        std::exit(1);
    }
    term.savedvalid = tcgetattr(term.fd, &term.saved) == 0;
    // A terminal whose type says it cannot show the screen may still answer as one that can.
    const std::string shortfall = TerminalTypeShortfall(std::getenv("TERM"));
    ChooseHowToShow(&term, shortfall.empty());
    // Keys typed while the terminal was asked wait in the decoder: they are queued now, not
    // when the next byte comes in.
    TakeKeys(&term);
    if (!shortfall.empty() && !term.answers.answered) {
        EndUntaken();
        // The questions went out to a terminal that may have printed them.
        if (term.asked) std::fputs("\n", stderr);
        std::fputs(TerminalRefusal(shortfall).c_str(), stderr);
        std::exit(1);
    }
    // GNU screen holds a lone Esc while it reports the mouse (Esc would not quit), and shows
    // no direct colour.
    const int kind = term.answers.secondary.empty() ? -1 : term.answers.secondary[0];
    if (IsGnuScreen(kind, std::getenv("TERM"), std::getenv("STY"), std::getenv("TMUX"))) {
        term.mouse = false;
        term.screen.colours = ColourMode::Palette256;
    }
    auto [cols, rows] = TerminalSize(term.fd);
    if (!ShowsPictures(term) && (cols < pc::kTextColumns || rows < pc::kTextRows - 1)) {
        EndUntaken();
        std::fprintf(stderr, "vexo: the terminal is %d x %d; vexo needs at least 80 x 24.\n", cols,
                     rows);
        std::exit(1);
    }
    if (!InstallTerminalSignals(term.fd, GiveBack)) {
        const int error = errno;
        EndUntaken();
        std::fprintf(stderr, "vexo: terminal: %s\n", std::strerror(error));
        std::exit(1);
    }
    term.screen = TerminalScreen{.cols = cols, .rows = rows, .colours = term.screen.colours};
    // Pictures show every row, scaled to the terminal; cells leave one out in 24 rows.
    pc::SetDisplayRows(ShowsPictures(term) ? pc::kTextRows : rows);
    // Cells are drawn from the frames' cells alone: their pixels are made for pictures and
    // shots only.
    pc::SetFramePixels(ShowsPictures(term) || ShotsArmed());
    TakeOver();
    term.taken = true;
}

void Present(const pc::Frame& frame) {
    if (!term.taken) return;
    HandleSignalEvents(false);
    if (ShowsPictures(term)) {
        // Only changed frames come here.
        NoteChangedFrame(&term.pacing);
        FlushOutput(term.fd, &term.output);
        SendPictureIfDue(&term);
        return;
    }
    // Most frames of an idle viewer are the last one again.
    if (term.screen.valid && term.output.bytes.empty() && frame.border == term.lastborder &&
        frame.cursorstart == term.lastcursorstart && frame.cursorend == term.lastcursorend &&
        std::memcmp(frame.cells, term.lastcells, sizeof term.lastcells) == 0) {
        return;
    }
    // A terminal still busy with an earlier frame misses this one; the next shows what is new.
    if (!FlushOutput(term.fd, &term.output)) return;
    RenderFrame(&term.screen, frame, &term.output.bytes);
    std::memcpy(term.lastcells, frame.cells, sizeof term.lastcells);
    term.lastborder = frame.border;
    term.lastcursorstart = frame.cursorstart;
    term.lastcursorend = frame.cursorend;
    FlushOutput(term.fd, &term.output);
}

bool WaitForKeys(int64_t timeoutns) {
    if (term.fd < 0) {
        if (timeoutns > 0) {
            timespec ts{static_cast<time_t>(timeoutns / 1'000'000'000),
                        static_cast<long>(timeoutns % 1'000'000'000)};
            nanosleep(&ts, nullptr);
        }
        return false;
    }
    HandleSignalEvents(false);
    const int64_t deadline = pc::MonotonicNs() + (timeoutns > 0 ? timeoutns : 0);
    bool any = false;
    for (;;) {
        SendPictureIfDue(&term);
        int64_t wait = deadline - pc::MonotonicNs();
        if (term.escdeadline != 0) wait = std::min(wait, term.escdeadline - pc::MonotonicNs());
        const int64_t picture = NextPictureTime(term.pacing, !term.output.bytes.empty());
        if (picture >= 0) wait = std::min(wait, picture - pc::MonotonicNs());
        if (wait < 0) wait = 0;
        pollfd fds[2] = {{term.fd, POLLIN, 0}, {TerminalSignalFd(), POLLIN, 0}};
        const nfds_t count = fds[1].fd >= 0 ? 2 : 1;
        // While output waits for the terminal, wake when it can take more.
        if (!term.output.bytes.empty()) fds[0].events |= POLLOUT;
        timespec ts{static_cast<time_t>(wait / 1'000'000'000),
                    static_cast<long>(wait % 1'000'000'000)};
        const int ready = ppoll(fds, count, &ts, nullptr);
        if (ready < 0 && errno != EINTR) return any;
        if (ready > 0 && count == 2 && (fds[1].revents & POLLIN)) HandleSignalEvents(true);
        if (ready > 0 && (fds[0].revents & POLLOUT) && FlushOutput(term.fd, &term.output))
            SendPictureIfDue(&term);
        if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            any |= ReadKeys(&term);
            // A terminal that is gone stays readable for ever, with nothing to read: the
            // program ends as the hang-up would have ended it, had SIGHUP not been ignored.
            if ((fds[0].revents & (POLLHUP | POLLERR)) && term.readended) {
                RemoveKittyObjects(&term.pictures.kitty);
                pc::EndForLostDisplay(true, "the terminal has gone (hang-up)");
            }
        }
        if (term.escdeadline != 0 && pc::MonotonicNs() >= term.escdeadline) any |= TakeKeys(&term);
        if (any || pc::MonotonicNs() >= deadline) return any;
    }
}

// The program threw its waiting keys away (DOS's keyboard flush): so are those it would have
// had next, the ones waiting here and the ones the terminal has sent that are not read yet.
void DropTypeAhead() {
    if (term.fd >= 0 && term.taken) ReadKeys(&term);
    DropQueuedKeys(&term.keys);
}

// The keys that wait, in order, then the wheel's next step once none does.
bool FeedWaitingKeys() {
    bool fed = FeedKeys(&term.keys, HandHostKeyOn);
    if (term.keys.keys.empty()) fed |= FeedMouseWheel();
    return fed;
}

bool PollInput(int64_t timeoutns) {
    if (!term.taken) EnterKeyMode(term.fd);
    // Keys that waited for room come at once; the terminal is then only looked at.
    const bool waited = FeedWaitingKeys();
    const bool any = WaitForKeys(waited ? 0 : timeoutns) | waited;
    FeedWaitingKeys();
    if (any) LeaveKeyMode();
    return any;
}

void Speaker(unsigned hz) {
    const bool on = hz > 0;
    if (on && !term.speakeron && term.taken) {
        const int64_t now = pc::Now();
        if (now - term.lastbell >= kBellSpacingNs) {
            term.lastbell = now;
            term.output.bytes += '\a';
            FlushOutput(term.fd, &term.output);
        }
    }
    term.speakeron = on;
}

void Stop() {
    WriteExitShots();
    LeaveKeyMode();
    if (!term.taken) return;
    term.taken = false;
    RemoveTerminalSignals();
    DropOutput(&term.output);
    GiveBack();
    if (ShowsPictures(term)) {
        char line[96];
        std::snprintf(line, sizeof line, "pictures: %llu sent, %llu frames passed over",
                      static_cast<unsigned long long>(term.pacing.sent),
                      static_cast<unsigned long long>(term.pacing.passedover));
        LogLine(&term.log, line);
    }
    FreePictures(&term.pictures);
    CloseTerminalLog(&term.log);
}

void EmergencyStop() {
    LeaveKeyMode();
    if (!term.taken) return;
    term.taken = false;
    GiveBack();
    RemoveKittyObjects(&term.pictures.kitty);
}

}  // namespace

pc::Display TerminalDisplay(const TerminalSettings& settings) {
    if (term.fd < 0) {
        term.fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        term.openerror = errno;
        if (term.fd >= 0) {
            // The display's own open file: non-blocking input here leaves the shell's alone.
            SetNonBlocking(term.fd, true);
        }
    }
    if (!term.decoder.termkey) term.decoder = NewKeyDecoder(std::getenv("TERM"), kEscWaitMs);
    term.screen.colours = ColourModeFor(std::getenv("COLORTERM"), false);
    term.mode = settings.mode;
    OpenTerminalLog(&term.log, settings.log);
    // The program places its first screen before the display starts: it learns the rows now.
    if (term.fd >= 0) pc::SetDisplayRows(TerminalSize(term.fd).second);
    return {.name = "terminal",
            .start = Start,
            .present = Present,
            .pollinput = PollInput,
            .speaker = Speaker,
            .stop = Stop,
            .emergencystop = EmergencyStop,
            .droptypeahead = DropTypeAhead,
            .hidesterminal = true,
            // The boot screen is the terminal the program was started from.
            .showsbootscreen = false};
}

}  // namespace front
