// When the terminal display sends its next picture: at most one a frame, only for a changed
// frame, and only while the terminal keeps up: its output drained and, where the terminal
// answers, no more than three pictures whose answer (to the question sent after each) has not
// come: a terminal that is slow to answer (kitty, which answers between its repaints) still
// has the next pictures at hand. Frames that come meanwhile are passed over; the newest is
// sent as soon as the terminal is ready.
#pragma once

#include <cstdint>

namespace front {

struct PicturePacing {
    int64_t intervalns = 8'000'000;      // pictures at least this far apart (a frame is 14.3 ms)
    int64_t answerwaitns = 500'000'000;  // a terminal that stops answering is waited for so long
    bool answers = false;                // the terminal answers after each picture
    bool stale = false;                  // a frame newer than the one shown waits
    int mostunanswered = 3;              // pictures that may wait for their answer
    int unanswered = 0;                  // pictures sent whose answer has not come
    int64_t sentat = 0;
    bool sentany = false;
    uint64_t sent = 0, passedover = 0;  // pictures sent; frames never shown
};

// A changed frame is there to show.
void NoteChangedFrame(PicturePacing* pacing);
// Whether to send the newest frame now; outputbusy: earlier output still waits for the
// terminal.
bool PictureDue(const PicturePacing& pacing, int64_t now, bool outputbusy);
void NotePictureSent(PicturePacing* pacing, int64_t now);
// The terminal answered: it has taken the oldest picture not yet answered.
void NoteTerminalAnswered(PicturePacing* pacing);
// When to look again for a picture that waits only on time (nothing to wait for on the
// terminal's side); -1 when none waits so.
int64_t NextPictureTime(const PicturePacing& pacing, bool outputbusy);

}  // namespace front
