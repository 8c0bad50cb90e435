#include "front/terminal/key_reading.h"

#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "front/keys/keyboard.h"
#include "front/terminal/picture_sending.h"
#include "front/terminal/signals.h"

namespace front {
namespace {

// An answer to the display's questions that came with the keys.
void TakeReply(Terminal* term, const TerminalReply& reply) {
    NoteReply(&term->answers, reply);
    if (reply.kind == TerminalReply::Kind::DeviceAttributes) {
        NoteTerminalAnswered(&term->pacing);
    } else if (ShowsPictures(*term) && (reply.kind == TerminalReply::Kind::WindowPixels ||
                                        reply.kind == TerminalReply::Kind::CellPixels ||
                                        (reply.kind == TerminalReply::Kind::GraphicsAttribute &&
                                         !reply.params.empty() && reply.params[0] == 2))) {
        RedrawPicture(term, false);
    }
}

void Deliver(Terminal* term, const HostKey& key) {
    if (key.kind == HostKey::Kind::Suspend) {
        if (term->taken) SuspendProgram();
        return;
    }
    // The wheel and the stop of it are served as the keys arrive, the keys in their turn after
    // the keys that wait before them.
    NoteHostKeyArrived(key);
    if (key.kind == HostKey::Kind::Wheel) return;
    HostKey k = key;
    // Before the terminal is taken its line discipline is in force: Enter arrives as a line
    // feed.
    if (k.kind == HostKey::Kind::Key && !term->taken && k.key == 0x240A)
        k.key = *KeyPair(scan::kEnter);
    QueueKey(&term->keys, k);
}

}  // namespace

bool TakeKeys(Terminal* term) {
    bool any = false;
    while (auto key = NextTerminalKey(&term->decoder, false)) {
        Deliver(term, *key);
        any = true;
    }
    if (KeyBytesPending(&term->decoder)) {
        const int64_t now = pc::MonotonicNs();
        if (term->escdeadline == 0) {
            term->escdeadline = now + int64_t{KeyWaitMs(&term->decoder)} * 1'000'000;
        } else if (now >= term->escdeadline) {
            while (auto key = NextTerminalKey(&term->decoder, true)) {
                Deliver(term, *key);
                any = true;
            }
            term->escdeadline = 0;
        }
    } else {
        term->escdeadline = 0;
    }
    return any;
}

bool ReadKeys(Terminal* term) {
    char bytes[4096];
    bool any = false;
    for (;;) {
        const ssize_t n = read(term->fd, bytes, sizeof bytes);
        if (n < 0 && errno == EINTR) continue;
        // The end of input, or an error other than having none now: a terminal hung up.
        term->readended = n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
        if (n <= 0) break;
        std::string_view keys(bytes, static_cast<size_t>(n));
        std::string unanswered;
        if (term->asked) {
            // Answers come in with the keys; the keys go on to the decoder.
            std::vector<TerminalReply> replies;
            ScanReplies(&term->replies, keys, &replies, &unanswered);
            for (const TerminalReply& reply : replies) TakeReply(term, reply);
            keys = unanswered;
        }
        size_t fed = 0;
        while (fed < keys.size()) {
            const size_t took = FeedKeyBytes(&term->decoder, keys.data() + fed, keys.size() - fed);
            fed += took;
            any |= TakeKeys(term);
            if (took == 0) break;  // the decoder is full of a sequence it cannot end
        }
        if (n < static_cast<ssize_t>(sizeof bytes)) break;
    }
    any |= TakeKeys(term);
    return any;
}

}  // namespace front
