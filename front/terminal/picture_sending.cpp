/*
 * Builds a picture into the output queue when the pacing allows and flushes it at once; a redraw
 * lays the picture out again and goes through the same send.
 */
#include "front/terminal/picture_sending.h"

#include <string>

#include "front/terminal/device.h"
#include "front/terminal/show_choice.h"

namespace front {

void SendPictureIfDue(Terminal* term) {
    if (!term->taken || !ShowsPictures(*term)) return;
    const int64_t now = pc::MonotonicNs();
    // Bytes left over from an earlier flush count as busy, so a second picture is not queued
    // behind them.
    if (!PictureDue(term->pacing, now, !term->output.bytes.empty())) return;
    if (!AppendPicture(&term->pictures, pc::LastFrame(), &term->output.bytes)) {
        term->pacing.stale = false;  // the terminal shows it already
        return;
    }
    // The terminal answers this once it has taken the picture.
    if (term->pacing.answers) term->output.bytes += "\x1b[c";
    // The time was read before the picture was built, so building it counts towards the interval.
    NotePictureSent(&term->pacing, now);
    LogPacing(&term->log, term->pacing, now);
    FlushOutput(term->fd, &term->output);
}

void RedrawPicture(Terminal* term, bool resumed) {
    if (resumed) {
        // Has to come before the send below: leftover bytes would hold the new picture back.
        DropOutput(&term->output);
        term->pacing.unanswered = 0;  // what was on its way is gone
    }
    auto [cols, rows] = TerminalSize(term->fd);
    auto [width, height] = PixelSize(term->fd);
    const bool laid = LayOutPictures(&term->pictures, width, height, cols, rows, term->answers);
    LogLine(&term->log, laid ? "laid out again: " + DescribeLayout(*term)
                             : std::string("the size in pixels is not told: the layout stands"));
    // The frame itself may be unchanged, and PictureDue refuses unless one is marked as waiting.
    NoteChangedFrame(&term->pacing);
    SendPictureIfDue(term);
}

void AskSixelAreaAgain(Terminal* term) {
    TerminalAnswers& a = term->answers;
    if (term->pictures.protocol != PictureProtocol::Sixel || a.geometryanswers < 2) return;
    a.sixelareawidth = a.sixelareaheight = 0;
    WriteText(term->fd, "\x1b[?2;1;0S");
}

}  // namespace front
