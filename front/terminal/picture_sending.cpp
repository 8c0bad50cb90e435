#include "front/terminal/picture_sending.h"

#include <poll.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "front/terminal/device.h"

namespace front {

void SendPictureIfDue(Terminal* term) {
    if (!term->taken || !ShowsPictures(*term)) return;
    const int64_t now = pc::MonotonicNs();
    if (!PictureDue(term->pacing, now, !term->output.bytes.empty())) return;
    if (!AppendPicture(&term->pictures, pc::LastFrame(), &term->output.bytes)) {
        term->pacing.stale = false;  // the terminal shows it already
        return;
    }
    // The terminal answers this once it has taken the picture.
    if (term->pacing.answers) term->output.bytes += "\x1b[c";
    NotePictureSent(&term->pacing, now);
    LogPacing(&term->log, term->pacing, now);
    FlushOutput(term->fd, &term->output);
}

void RedrawPicture(Terminal* term, bool resumed) {
    if (resumed) {
        DropOutput(&term->output);
        term->pacing.unanswered = 0;  // what was on its way is gone
    }
    auto [cols, rows] = TerminalSize(term->fd);
    auto [width, height] = PixelSize(term->fd);
    LayOutPictures(&term->pictures, width, height, cols, rows, term->answers);
    NoteChangedFrame(&term->pacing);
    SendPictureIfDue(term);
}

void GiveRegistersBack(Terminal* term) {
    if (!term->pictures.ownregisters[0]) return;
    WriteText(term->fd, term->pictures.ownregisters);
    const int64_t deadline = pc::MonotonicNs() + kAnswerWaitNs;
    std::vector<TerminalReply> replies;
    std::string keys;
    while (pc::MonotonicNs() < deadline) {
        pollfd p{term->fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>((deadline - pc::MonotonicNs()) / 1000000) + 1) <= 0) break;
        char bytes[256];
        const ssize_t n = read(term->fd, bytes, sizeof bytes);
        if (n <= 0) break;
        ScanReplies(&term->replies, std::string_view(bytes, static_cast<size_t>(n)), &replies,
                    &keys);
        for (const TerminalReply& reply : replies) {
            if (reply.kind == TerminalReply::Kind::GraphicsAttribute) return;
        }
    }
}

}  // namespace front
