// The display in the terminal the program runs in. It opens /dev/tty for itself (so standard
// input may be a pipe), takes the terminal over lazily when the program first changes the
// screen, asks the terminal whether it shows pictures, draws the frames as pictures or as
// cells, reads keys through libtermkey and gives everything back on every way out.
#include "front/terminal/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "front/keys/keyboard.h"
#include "front/script/shots.h"
#include "front/terminal/input.h"
#include "front/terminal/key_queue.h"
#include "front/terminal/log.h"
#include "front/terminal/output.h"
#include "front/terminal/owed_answers.h"
#include "front/terminal/pacing.h"
#include "front/terminal/pictures.h"
#include "front/terminal/query.h"
#include "front/terminal/replies.h"
#include "front/terminal/signals.h"
#include "front/terminal/terminal_type.h"
#include "pc/machine.h"

namespace front {
namespace {

constexpr int64_t kBellSpacingNs = 100'000'000;
// How long the terminal's answers are awaited at the start: a local terminal answers in a few
// milliseconds; one that answers nothing must not hold the start up.
constexpr int64_t kAnswerWaitNs = 120'000'000;
// How long a lone Esc waits for the rest of a key sequence before it is the Esc key. A terminal
// writes each key's sequence at once, so its bytes come in one read; Esc quits, and a user
// waits this long for every quit.
constexpr int kEscWaitMs = 20;
// How long answers still owed are awaited when the terminal is given back: one that answered
// before answers again, however busy it is with the pictures before; one that did not is
// given the start's wait, and only soon after the questions.
constexpr int64_t kOwedWaitNs = 500'000'000;
constexpr int64_t kLateAnswerNs = 1'000'000'000;

struct Terminal {
    int fd = -1;
    int openerror = 0;
    bool taken = false;      // alternate screen and raw input are in force
    bool readended = false;  // the last read found the end of input: the terminal hung up
    termios saved{};
    bool savedvalid = false;
    TerminalScreen screen;
    KeyDecoder decoder;
    KeyQueue keys;            // keys read that the BIOS buffer has no room for yet
    int64_t escdeadline = 0;  // when a partial key sequence is taken as it stands
    std::string pending;      // output the terminal has not taken yet
    size_t pendingsent = 0;
    bool speakeron = false;
    // The frame last drawn, to pass over repeats of it quickly.
    pc::Cell lastcells[pc::kTextRows][pc::kTextColumns]{};
    pc::Rgb lastborder{};
    uint8_t lastcursorstart = 0, lastcursorend = 0;
    int64_t lastbell = -kBellSpacingNs;
    // Picture mode (protocol not None): what the terminal answered, the picture's layout and
    // encoders, the pacing; answers to the display's questions are taken out of the input.
    pc::TerminalMode mode = pc::TerminalMode::Auto;
    bool asked = false;
    int64_t askedat = 0;
    TerminalAnswers answers;
    ReplyScanner replies;
    TerminalPictures pictures;
    PicturePacing pacing;
    TerminalLog log;
};

Terminal term;

// Before the display has taken the terminal, a program that asks a question on the ordinary
// screen reads its answer as one key: while it waits for a key the terminal's line editing
// and echo are off (signal keys and output processing stay as they are), and they come back
// as soon as the key is in, and on every way out.
volatile sig_atomic_t keymode = 0;
termios linemodes{};
struct sigaction keymodeold[NSIG] {};  // by signal number

void SetNonBlocking(bool on) {
    const int flags = fcntl(term.fd, F_GETFL);
    if (flags < 0) return;
    fcntl(term.fd, F_SETFL, on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK);
}

// Writes all of data, waiting a little for a terminal that is slow to take it, never for ever.
// Async-signal-safe.
void WriteAll(const char* data, size_t size) {
    int stalls = 0;
    while (size > 0) {
        const ssize_t n = write(term.fd, data, size);
        if (n > 0) {
            data += n;
            size -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && ++stalls <= 20) {
            pollfd p{term.fd, POLLOUT, 0};
            poll(&p, 1, 50);
            continue;
        }
        return;  // the terminal is gone or stuck
    }
}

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
    const char* pictures = PictureRestoreSequence(term.pictures.protocol);
    WriteAll(pictures, std::strlen(pictures));
    WriteAll(term.pictures.ownregisters, std::strlen(term.pictures.ownregisters));
    const char* restore = RestoreSequence();
    WriteAll(restore, std::strlen(restore));
    SwallowAnswers();
    if (term.savedvalid) tcsetattr(term.fd, TCSANOW, &term.saved);
}

// Async-signal-safe.
void LeaveKeyMode() {
    if (!keymode) return;
    keymode = 0;
    if (InTerminalForeground(term.fd)) tcsetattr(term.fd, TCSANOW, &linemodes);
}

// Line editing and echo off, from the modes in linemodes. Async-signal-safe.
void ApplyKeyMode() {
    termios keys = linemodes;
    keys.c_lflag &= ~(ICANON | ECHO);
    keys.c_cc[VMIN] = 1;
    keys.c_cc[VTIME] = 0;
    keymode = tcsetattr(term.fd, TCSANOW, &keys) == 0;
}

// Ctrl-Z while a question waits for its key: the shell gets its modes back for the stop, and
// after fg the key is again read alone and without echo (the shell does not put back a stopped
// program's modes). Async-signal-safe.
void OnStopInKeyMode(int) {
    const int saved = errno;
    const bool waiting = keymode;
    if (waiting && InTerminalForeground(term.fd)) tcsetattr(term.fd, TCSANOW, &linemodes);
    StopUntilContinued();
    if (waiting && tcgetattr(term.fd, &linemodes) == 0) ApplyKeyMode();
    errno = saved;
}

void OnSignalInKeyMode(int sig) {
    LeaveKeyMode();
    if (sig > 0 && sig < NSIG) sigaction(sig, &keymodeold[sig], nullptr);
    raise(sig);
}

// Once. The modes come back before the machine's own exit handling runs, or the signal's
// default action.
void GuardKeyMode() {
    static bool guarded = false;
    if (guarded) return;
    guarded = true;
    std::atexit(LeaveKeyMode);
    struct sigaction action {};
    action.sa_handler = OnSignalInKeyMode;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    pc::ForEachFatalSignal([&action](int sig) {
        sigaction(sig, nullptr, &keymodeold[sig]);
        // A signal the shell told us to ignore stays ignored; the machine's own handler (it
        // does not stop a display that has not started) runs after this one.
        if (keymodeold[sig].sa_handler == SIG_IGN) return;
        sigaction(sig, &action, nullptr);
    });
    struct sigaction oldstop {};
    sigaction(SIGTSTP, nullptr, &oldstop);
    if (oldstop.sa_handler == SIG_DFL) {
        struct sigaction stop {};
        stop.sa_handler = OnStopInKeyMode;
        sigemptyset(&stop.sa_mask);
        stop.sa_flags = SA_RESTART;
        sigaction(SIGTSTP, &stop, nullptr);
    }
}

void EnterKeyMode() {
    if (keymode || term.fd < 0 || tcgetattr(term.fd, &linemodes) != 0) return;
    GuardKeyMode();
    ApplyKeyMode();
}

std::pair<int, int> TerminalSize() {
    winsize ws{};
    if (ioctl(term.fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) {
        return {pc::kTextColumns,
                pc::kTextRows};  // a terminal that does not say: take it at its word that it fits
    }
    return {ws.ws_col, ws.ws_row};
}

// The text area in pixels, as the terminal tells it (0, 0 when it does not).
std::pair<int, int> PixelSize() {
    winsize ws{};
    if (ioctl(term.fd, TIOCGWINSZ, &ws) != 0) return {0, 0};
    return {ws.ws_xpixel, ws.ws_ypixel};
}

bool Pictures() {
    return term.pictures.protocol != PictureProtocol::None;
}

void SetRawInput() {
    termios raw = term.saved;
    // Keys as they come, no echo, no signal keys (Ctrl-C is a key of the line editor, Ctrl-Z
    // is handled by the decoder), no flow control, CR kept as CR. Output processing stays.
    raw.c_iflag &= ~(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
    raw.c_lflag &= ~(ICANON | ECHO | ISIG | IEXTEN);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(term.fd, TCSANOW, &raw);
}

// Sends what the terminal takes now; keeps the rest for later. False while some is left.
bool FlushPending() {
    BeginTerminalWrite();
    while (term.pendingsent < term.pending.size()) {
        const ssize_t n = write(term.fd, term.pending.data() + term.pendingsent,
                                term.pending.size() - term.pendingsent);
        if (n > 0) {
            term.pendingsent += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        } else {
            term.pending.clear();  // the terminal is gone; the hang-up signal ends the program
            term.pendingsent = 0;
            break;
        }
    }
    const bool done = term.pendingsent >= term.pending.size();
    if (done) {
        term.pending.clear();
        term.pendingsent = 0;
    }
    EndTerminalWrite();
    return done;
}

// Sends the newest frame's picture if the pacing allows it now.
void SendPictureIfDue() {
    if (!term.taken || !Pictures()) return;
    const int64_t now = pc::MonotonicNs();
    if (!PictureDue(term.pacing, now, !term.pending.empty())) return;
    if (!AppendPicture(&term.pictures, pc::LastFrame(), &term.pending)) {
        term.pacing.stale = false;  // the terminal shows it already
        return;
    }
    // The terminal answers this once it has taken the picture.
    if (term.pacing.answers) term.pending += "\x1b[c";
    NotePictureSent(&term.pacing, now);
    LogPacing(&term.log, term.pacing, now);
    FlushPending();
}

// The picture laid out anew for the terminal's size, and sent when the pacing allows. After a
// stop what was on its way was cut off by the restore; otherwise it is let finish.
void RedrawPicture(bool resumed) {
    if (resumed) {
        term.pending.clear();
        term.pendingsent = 0;
        term.pacing.unanswered = 0;  // what was on its way is gone
    }
    auto [cols, rows] = TerminalSize();
    auto [width, height] = PixelSize();
    LayOutPictures(&term.pictures, width, height, cols, rows, term.answers);
    NoteChangedFrame(&term.pacing);
    SendPictureIfDue();
}

void Redraw(const pc::Frame& frame) {
    // What was still on its way is out of date: the whole screen is drawn again.
    term.pending.clear();
    term.pendingsent = 0;
    auto [cols, rows] = TerminalSize();
    term.screen.cols = cols;
    term.screen.rows = rows;
    term.screen.valid = false;
    term.screen.sgrknown = false;
    term.screen.shapeknown = false;
    term.screen.cursor = CursorShape::Hidden;
    term.screen.toosmallshown = false;
    term.screen.outrow = term.screen.outcol = -1;
    RenderFrame(&term.screen, frame, &term.pending);
    FlushPending();
}

void TakeOver() {
    SetRawInput();
    SetNonBlocking(true);
    const char* takeover = TakeOverSequence();
    WriteAll(takeover, std::strlen(takeover));
    const char* pictures = PictureTakeOverSequence(term.pictures.protocol);
    WriteAll(pictures, std::strlen(pictures));
    WriteAll(term.pictures.moreregisters, std::strlen(term.pictures.moreregisters));
}

void HandleSignalEvents(bool drain) {
    const TerminalEvents events = TakeTerminalEvents(drain);
    if (!term.taken) return;
    if (events.resumed) {
        term.replies.held.clear();  // the rest of an answer cut off was taken in at the stop
        TakeOver();
    }
    if (!events.resumed && !events.resized) return;
    if (Pictures()) {
        RedrawPicture(events.resumed);
    } else {
        Redraw(pc::LastFrame());
    }
}

// An answer to the display's questions that came with the keys.
void TakeReply(const TerminalReply& reply) {
    NoteReply(&term.answers, reply);
    if (reply.kind == TerminalReply::Kind::DeviceAttributes) {
        NoteTerminalAnswered(&term.pacing);
    } else if (Pictures() && (reply.kind == TerminalReply::Kind::WindowPixels ||
                              reply.kind == TerminalReply::Kind::CellPixels)) {
        RedrawPicture(false);
    }
}

// A key for the program, in its turn after the keys that wait before it.
void HandOn(const TerminalKey& key) {
    switch (key.kind) {
        case TerminalKey::Kind::Key:
            DeliverKey(key.key, key.alt);
            break;
        case TerminalKey::Kind::ScrollLock:
            ToggleScrollLock();
            break;
        case TerminalKey::Kind::PrintScreen:
            DeliverPrintScreen();
            break;
        default:  // the suspend key and the wheel are served as they arrive
            break;
    }
}

void Deliver(const TerminalKey& key) {
    switch (key.kind) {
        case TerminalKey::Kind::Suspend:
            if (term.taken) SuspendProgram();
            return;
        case TerminalKey::Kind::WheelUp:
            TurnMouseWheel(WheelTurn::Up);
            return;
        case TerminalKey::Kind::WheelDown:
            TurnMouseWheel(WheelTurn::Down);
            return;
        case TerminalKey::Kind::WheelLeft:
            TurnMouseWheel(WheelTurn::Left);
            return;
        case TerminalKey::Kind::WheelRight:
            TurnMouseWheel(WheelTurn::Right);
            return;
        case TerminalKey::Kind::Key:
            StopMouseWheel();
            break;
        default:
            break;
    }
    TerminalKey k = key;
    // Before the terminal is taken its line discipline is in force: Enter arrives as a line
    // feed.
    if (k.kind == TerminalKey::Kind::Key && !term.taken && k.key == 0x240A)
        k.key = *KeyPair(scan::kEnter);
    QueueKey(&term.keys, k);
}

// Takes the keys the decoder has complete; forces a partial sequence once its wait is over.
bool TakeKeys() {
    bool any = false;
    while (auto key = NextTerminalKey(&term.decoder, false)) {
        Deliver(*key);
        any = true;
    }
    if (KeyBytesPending(&term.decoder)) {
        const int64_t now = pc::MonotonicNs();
        if (term.escdeadline == 0) {
            term.escdeadline = now + int64_t{KeyWaitMs(&term.decoder)} * 1'000'000;
        } else if (now >= term.escdeadline) {
            while (auto key = NextTerminalKey(&term.decoder, true)) {
                Deliver(*key);
                any = true;
            }
            term.escdeadline = 0;
        }
    } else {
        term.escdeadline = 0;
    }
    return any;
}

bool ReadKeys() {
    char bytes[4096];
    bool any = false;
    for (;;) {
        const ssize_t n = read(term.fd, bytes, sizeof bytes);
        if (n < 0 && errno == EINTR) continue;
        // The end of input, or an error other than having none now: a terminal hung up.
        term.readended = n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
        if (n <= 0) break;
        std::string_view keys(bytes, static_cast<size_t>(n));
        std::string unanswered;
        if (term.asked) {
            // Answers come in with the keys; the keys go on to the decoder.
            std::vector<TerminalReply> replies;
            ScanReplies(&term.replies, keys, &replies, &unanswered);
            for (const TerminalReply& reply : replies) TakeReply(reply);
            keys = unanswered;
        }
        size_t fed = 0;
        while (fed < keys.size()) {
            const size_t took = FeedKeyBytes(&term.decoder, keys.data() + fed, keys.size() - fed);
            fed += took;
            any |= TakeKeys();
            if (took == 0) break;  // the decoder is full of a sequence it cannot end
        }
        if (n < static_cast<ssize_t>(sizeof bytes)) break;
    }
    any |= TakeKeys();
    return any;
}

// Asks the terminal (unless cells are wanted and its type is known to be fit) and chooses
// pictures or cells.
void ChooseHowToShow(bool typefit) {
    PictureProtocol protocol = PictureProtocol::None;
    if ((term.mode != pc::TerminalMode::Cells || !typefit) && term.savedvalid) {
        SetRawInput();
        std::string typed;
        const bool askkitty =
            term.mode == pc::TerminalMode::Pictures || term.mode == pc::TerminalMode::Kitty;
        term.answers = AskTerminal(term.fd, kAnswerWaitNs, askkitty, &term.replies, &typed);
        term.asked = true;
        term.askedat = pc::MonotonicNs();
        tcsetattr(term.fd, TCSANOW, &term.saved);
        LogLine(&term.log, DescribeAnswers(term.answers));
        if (term.mode != pc::TerminalMode::Cells)
            protocol = ChooseProtocol(term.mode, term.answers);
        // Keys typed while the terminal was asked are keys all the same.
        FeedKeyBytes(&term.decoder, typed.data(), typed.size());
    }
    SetUpPictures(&term.pictures, protocol, term.answers);
    term.pacing = PicturePacing{.answers = term.answers.answered};
    if (Pictures()) {
        auto [cols, rows] = TerminalSize();
        auto [width, height] = PixelSize();
        if (!LayOutPictures(&term.pictures, width, height, cols, rows, term.answers)) {
            LogLine(&term.log, "the terminal does not tell its size in pixels");
            term.pictures.protocol = PictureProtocol::None;
        }
    }
    std::string shows = std::string("shows ") + ProtocolName(term.pictures.protocol);
    if (Pictures()) {
        const PictureLayout& l = term.pictures.layout;
        char more[160];
        std::snprintf(more, sizeof more,
                      ": the picture %d x %d pixels at %d, %d (scale %d) on %d x %d cells of %d x "
                      "%d%s",
                      l.width, l.height, l.left, l.top, l.scale, l.cols, l.rows, l.cellwidth,
                      l.cellheight,
                      term.pictures.protocol == PictureProtocol::Kitty
                          ? (term.pictures.kitty.medium == KittyMedium::SharedMemory
                                 ? ", through shared memory"
                                 : ", sent along")
                          : "");
        shows += more;
    }
    LogLine(&term.log, shows);
}

// ---- The display's operations ------------------------------------------------------------

// The start ends before the terminal is taken: the answers to its questions that are still on
// their way are taken in first.
void EndUntaken() {
    if (!term.asked || !term.savedvalid) return;
    SetRawInput();
    SwallowAnswers();
    tcsetattr(term.fd, TCSANOW, &term.saved);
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
    ChooseHowToShow(shortfall.empty());
    if (!shortfall.empty() && !term.answers.answered) {
        EndUntaken();
        // The questions went out to a terminal that may have printed them.
        if (term.asked) std::fputs("\n", stderr);
        std::fputs(TerminalRefusal(shortfall).c_str(), stderr);
        std::exit(1);
    }
    auto [cols, rows] = TerminalSize();
    if (!Pictures() && (cols < pc::kTextColumns || rows < pc::kTextRows - 1)) {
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
    TakeOver();
    term.taken = true;
}

void Present(const pc::Frame& frame) {
    if (!term.taken) return;
    HandleSignalEvents(false);
    if (Pictures()) {
        // Only changed frames come here.
        NoteChangedFrame(&term.pacing);
        FlushPending();
        SendPictureIfDue();
        return;
    }
    // Most frames of an idle viewer are the last one again.
    if (term.screen.valid && term.pending.empty() && frame.border == term.lastborder &&
        frame.cursorstart == term.lastcursorstart && frame.cursorend == term.lastcursorend &&
        std::memcmp(frame.cells, term.lastcells, sizeof term.lastcells) == 0) {
        return;
    }
    // A terminal still busy with an earlier frame misses this one; the next shows what is new.
    if (!FlushPending()) return;
    RenderFrame(&term.screen, frame, &term.pending);
    std::memcpy(term.lastcells, frame.cells, sizeof term.lastcells);
    term.lastborder = frame.border;
    term.lastcursorstart = frame.cursorstart;
    term.lastcursorend = frame.cursorend;
    FlushPending();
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
        SendPictureIfDue();
        int64_t wait = deadline - pc::MonotonicNs();
        if (term.escdeadline != 0) wait = std::min(wait, term.escdeadline - pc::MonotonicNs());
        const int64_t picture = NextPictureTime(term.pacing, !term.pending.empty());
        if (picture >= 0) wait = std::min(wait, picture - pc::MonotonicNs());
        if (wait < 0) wait = 0;
        pollfd fds[2] = {{term.fd, POLLIN, 0}, {TerminalSignalFd(), POLLIN, 0}};
        const nfds_t count = fds[1].fd >= 0 ? 2 : 1;
        // While output waits for the terminal, wake when it can take more.
        if (!term.pending.empty()) fds[0].events |= POLLOUT;
        timespec ts{static_cast<time_t>(wait / 1'000'000'000),
                    static_cast<long>(wait % 1'000'000'000)};
        const int ready = ppoll(fds, count, &ts, nullptr);
        if (ready < 0 && errno != EINTR) return any;
        if (ready > 0 && count == 2 && (fds[1].revents & POLLIN)) HandleSignalEvents(true);
        if (ready > 0 && (fds[0].revents & POLLOUT) && FlushPending()) SendPictureIfDue();
        if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            any |= ReadKeys();
            // A terminal that is gone stays readable for ever, with nothing to read: the
            // program ends as the hang-up would have ended it, had SIGHUP not been ignored.
            if ((fds[0].revents & (POLLHUP | POLLERR)) && term.readended) {
                RemoveKittyObjects(&term.pictures.kitty);
                pc::EndForLostDisplay(true, "the terminal has gone (hang-up)");
            }
        }
        if (term.escdeadline != 0 && pc::MonotonicNs() >= term.escdeadline) any |= TakeKeys();
        if (any || pc::MonotonicNs() >= deadline) return any;
    }
}

// The keys that wait, in order, then the wheel's next step once none does.
bool FeedWaitingKeys() {
    bool fed = FeedKeys(&term.keys, HandOn);
    if (term.keys.keys.empty()) fed |= FeedMouseWheel();
    return fed;
}

bool PollInput(int64_t timeoutns) {
    if (!term.taken) EnterKeyMode();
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
            term.pending += '\a';
            FlushPending();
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
    term.pending.clear();
    term.pendingsent = 0;
    GiveBack();
    if (Pictures()) {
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

pc::Display TerminalDisplay(const pc::Settings& settings) {
    if (term.fd < 0) {
        term.fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        term.openerror = errno;
        if (term.fd >= 0) {
            // The display's own open file: non-blocking input here leaves the shell's alone.
            const int flags = fcntl(term.fd, F_GETFL);
            fcntl(term.fd, F_SETFL, flags | O_NONBLOCK);
        }
    }
    if (!term.decoder.termkey) term.decoder = NewKeyDecoder(std::getenv("TERM"), kEscWaitMs);
    term.screen.colours = ColourModeFromEnvironment();
    term.mode = settings.terminal;
    OpenTerminalLog(&term.log, settings.terminallog);
    pc::Display d;
    d.name = "terminal";
    d.start = Start;
    d.present = Present;
    d.pollinput = PollInput;
    d.speaker = Speaker;
    d.stop = Stop;
    d.emergencystop = EmergencyStop;
    d.hidesterminal = true;
    d.showsbootscreen = false;  // the boot screen is the terminal the program was started from
    return d;
}

}  // namespace front
