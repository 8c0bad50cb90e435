/*
 * Times pictures by a flag for a waiting frame, the time of the last send and a count of
 * unanswered pictures, which sends raise and answers lower.
 */
#include "front/terminal/pacing.h"

#include <algorithm>

namespace front {

void NoteChangedFrame(PicturePacing* p) {
    if (p->stale) ++p->passedover;
    p->stale = true;
}

bool PictureDue(const PicturePacing& p, int64_t now, bool outputbusy) {
    if (!p.stale || outputbusy) return false;
    if (!p.sentany) return true;
    // With the defaults, a fourth picture waits while three are unanswered, until 500 ms after the
    // last send.
    if (p.unanswered >= p.mostunanswered && now - p.sentat < p.answerwaitns) return false;
    return now - p.sentat >= p.intervalns;
}

void NotePictureSent(PicturePacing* p, int64_t now) {
    p->stale = false;
    // A terminal that stopped answering for so long is taken to have taken them all.
    if (p->answers && now - p->sentat >= p->answerwaitns) p->unanswered = 0;
    if (p->answers) ++p->unanswered;
    p->sentat = now;
    p->sentany = true;
    ++p->sent;
}

void NoteTerminalAnswered(PicturePacing* p) {
    // An answer that comes after the count was reset must not take it below zero.
    if (p->unanswered > 0) --p->unanswered;
}

int64_t NextPictureTime(const PicturePacing& p, bool outputbusy) {
    if (!p.stale || outputbusy || !p.sentany) return -1;
    if (p.unanswered >= p.mostunanswered) return p.sentat + p.answerwaitns;
    return p.sentat + p.intervalns;
}

}  // namespace front
