#include "front/terminal/query.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>

#include "front/picture/kitty.h"
#include "front/terminal/screen_bounds.h"
#include "pc/machine.h"

namespace front {
namespace {

constexpr int kProbeId = 31, kShmProbeId = 32;

// A shared-memory object holding one black pixel, for kitty to read; "" when none can be made.
std::string MakeProbeObject() {
    char name[kSharedNameSize];
    const int fd = CreateSharedObject(name);
    if (fd < 0) return "";
    const bool ok = ftruncate(fd, 3) == 0;
    close(fd);
    if (!ok) {
        shm_unlink(name);
        return "";
    }
    return name;
}

bool WriteQuestions(int fd, const std::string& text, int64_t deadline) {
    size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = write(fd, text.data() + sent, text.size() - sent);
        if (n > 0) {
            sent += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (pc::MonotonicNs() >= deadline) return false;
            pollfd p{fd, POLLOUT, 0};
            poll(&p, 1, 10);
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

bool AnnouncesSixel(const TerminalAnswers& answers) {
    // The first attribute is the terminal's class; the features follow it.
    return answers.attributes.size() > 1 &&
           std::find(answers.attributes.begin() + 1, answers.attributes.end(), 4) !=
               answers.attributes.end();
}

std::pair<int, int> SixelTextArea(const TerminalAnswers& a) {
    if (!FitsAScreen(a.sixelareawidth, a.sixelareaheight, MOST_SCREEN_PIXELS)) return {0, 0};
    // As large as the largest picture: the window may be larger.
    const auto less = [](int area, int most) { return most == 0 || area < most ? area : 0; };
    return {less(a.sixelareawidth, a.sixelwidth), less(a.sixelareaheight, a.sixelheight)};
}

bool TakesOnlyWholePictures(const TerminalAnswers& answers) {
    const std::vector<int>& s = answers.secondary;
    return (!s.empty() && s[0] == 24) || (s.size() >= 2 && s[0] == 1 && s[1] == 115);
}

std::string TerminalQuestions() {
    // Sixel colour registers now and at most, the largest sixel picture and where they go now;
    // the text area and a cell in pixels; the secondary and the primary device attributes.
    return "\x1b[?1;1;0S\x1b[?1;4;0S\x1b[?2;4;0S\x1b[?2;1;0S\x1b[14t\x1b[16t\x1b[>c\x1b[c";
}

std::string KittyQuestions(const std::string& shmname) {
    // One black pixel, sent along and, where asked, in shared memory: kitty checks each
    // without showing it.
    std::string q = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
    if (!shmname.empty()) {
        q += "\x1b_Gi=32,s=1,v=1,a=q,t=s,f=24;" + Base64(shmname) + "\x1b\\";
    }
    return q + "\x1b[c";
}

bool AnswersAsAVt220(const TerminalAnswers& answers) {
    return answers.answered && !answers.attributes.empty() && answers.attributes[0] >= 62;
}

void NoteReply(TerminalAnswers* answers, const TerminalReply& reply) {
    const std::vector<int>& p = reply.params;
    switch (reply.kind) {
        case TerminalReply::Kind::DeviceAttributes:
            answers->answered = true;
            answers->attributes = p;
            break;
        case TerminalReply::Kind::SecondaryAttributes:
            answers->secondary = p;
            break;
        case TerminalReply::Kind::KittyGraphics: {
            const bool ok = KittyReplyMessage(reply) == "OK";
            if (KittyReplyId(reply) == kProbeId) answers->kitty = ok;
            if (KittyReplyId(reply) == kShmProbeId) answers->kittyshm = ok;
            break;
        }
        case TerminalReply::Kind::GraphicsAttribute: {
            // The sizes' answers come in the order asked, a failure too: the most, then now
            // (and now again, after a change of size).
            const int geometry = !p.empty() && p[0] == 2 ? answers->geometryanswers++ : -1;
            if (p.size() < 3 || p[1] != 0) break;  // an item it does not have, or a failure
            if (p[0] == 1) {
                (answers->registeranswers++ == 0 ? answers->colourregisters
                                                 : answers->mostcolourregisters) = p[2];
            } else if (geometry == 0 && p.size() >= 4) {
                answers->sixelwidth = p[2];
                answers->sixelheight = p[3];
            } else if (geometry >= 1 && p.size() >= 4 &&
                       FitsAScreen(p[2], p[3], MOST_SCREEN_PIXELS)) {  // now, or asked again
                answers->sixelareawidth = p[2];
                answers->sixelareaheight = p[3];
            }
            break;
        }
        // A size no screen has is no answer: the one before it (or none) stands.
        case TerminalReply::Kind::WindowPixels:
            if (p.size() < 2 || !FitsAScreen(p[1], p[0], MOST_SCREEN_PIXELS)) break;
            answers->pixelheight = p[0];
            answers->pixelwidth = p[1];
            break;
        case TerminalReply::Kind::CellPixels:
            if (p.size() < 2 || !FitsAScreen(p[1], p[0], MOST_SCREEN_PIXELS)) break;
            answers->cellheight = p[0];
            answers->cellwidth = p[1];
            break;
    }
}

namespace {

// Reads answers until the device attributes come (again), or the deadline.
void AwaitAnswers(int fd, int64_t deadline, TerminalAnswers* answers, ReplyScanner* scanner,
                  std::string* keys) {
    answers->answered = false;
    std::vector<TerminalReply> replies;
    while (!answers->answered) {
        const int64_t left = deadline - pc::MonotonicNs();
        if (left <= 0) return;
        pollfd p{fd, POLLIN, 0};
        timespec ts{static_cast<time_t>(left / 1'000'000'000),
                    static_cast<long>(left % 1'000'000'000)};
        const int ready = ppoll(&p, 1, &ts, nullptr);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0 || (p.revents & (POLLHUP | POLLERR | POLLNVAL))) return;
        char bytes[4096];
        const ssize_t n = read(fd, bytes, sizeof bytes);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return;
        replies.clear();
        ScanReplies(scanner, std::string_view(bytes, static_cast<size_t>(n)), &replies, keys);
        for (const TerminalReply& reply : replies) NoteReply(answers, reply);
    }
}

}  // namespace

TerminalAnswers AskTerminal(int fd, int64_t timeoutns, bool askkitty, ReplyScanner* scanner,
                            std::string* keys) {
    TerminalAnswers answers;
    const int64_t start = pc::MonotonicNs();
    const int64_t deadline = start + timeoutns;
    if (WriteQuestions(fd, TerminalQuestions(), deadline)) {
        AwaitAnswers(fd, deadline, &answers, scanner, keys);
    }
    // The kitty query only where it can mean something: a multiplexer that answers as a VT100
    // (tmux, screen) takes it for a title.
    if (askkitty || AnswersAsAVt220(answers)) {
        const bool answered = answers.answered;
        const std::string shmname = MakeProbeObject();
        // A terminal that has answered will answer again: its second answer is awaited as long
        // as its first, so that one slowed down (a busy machine, a remote link) is still known
        // for what it is. One that has not answered gets no more time.
        const int64_t kittydeadline = answered ? pc::MonotonicNs() + timeoutns : deadline;
        if (WriteQuestions(fd, KittyQuestions(shmname), kittydeadline)) {
            AwaitAnswers(fd, kittydeadline, &answers, scanner, keys);
        }
        if (!shmname.empty()) shm_unlink(shmname.c_str());
        answers.answered |= answered;
    }
    answers.waitedns = pc::MonotonicNs() - start;
    return answers;
}

PictureProtocol ChooseProtocol(TerminalMode mode, const TerminalAnswers& answers) {
    switch (mode) {
        case TerminalMode::Auto:
            if (answers.kitty) return PictureProtocol::Kitty;
            if (AnnouncesSixel(answers)) return PictureProtocol::Sixel;
            return PictureProtocol::None;
        case TerminalMode::Pictures:
            return answers.kitty ? PictureProtocol::Kitty : PictureProtocol::Sixel;
        case TerminalMode::Kitty:
            return PictureProtocol::Kitty;
        case TerminalMode::Sixel:
            return PictureProtocol::Sixel;
        case TerminalMode::Cells:
            break;
    }
    return PictureProtocol::None;
}

const char* ProtocolName(PictureProtocol protocol) {
    switch (protocol) {
        case PictureProtocol::Kitty:
            return "kitty";
        case PictureProtocol::Sixel:
            return "sixel";
        case PictureProtocol::None:
            break;
    }
    return "cells";
}

std::string DescribeAnswers(const TerminalAnswers& a) {
    char line[512];
    std::string attributes;
    for (size_t i = 0; i < a.attributes.size(); ++i) {
        attributes += (i ? ";" : "") + std::to_string(a.attributes[i]);
    }
    std::string secondary;
    for (size_t i = 0; i < a.secondary.size(); ++i) {
        secondary += (i ? ";" : "") + std::to_string(a.secondary[i]);
    }
    std::snprintf(
        line, sizeof line,
        "answers after %.1f ms: device attributes %s; kitty graphics %s%s; colour "
        "registers %d (at most %d); sixel pictures up to %d x %d, now in %d x %d; text area "
        "%d x %d pixels; cell %d x %d; secondary device attributes %s",
        static_cast<double>(a.waitedns) / 1e6, a.answered ? attributes.c_str() : "none",
        a.kitty ? "yes" : "no", a.kitty ? (a.kittyshm ? " (shared memory)" : " (sent along)") : "",
        a.colourregisters, a.mostcolourregisters, a.sixelwidth, a.sixelheight, a.sixelareawidth,
        a.sixelareaheight, a.pixelwidth, a.pixelheight, a.cellwidth, a.cellheight,
        secondary.empty() ? "none" : secondary.c_str());
    return line;
}

}  // namespace front
