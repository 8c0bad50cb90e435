// The terminal display's record, shared by the files that do its jobs: sending pictures,
// reading keys, choosing how to show the frames, and the display's operations themselves.
#pragma once

#include <termios.h>

#include <cstdint>

#include "front/terminal/input.h"
#include "front/terminal/key_queue.h"
#include "front/terminal/log.h"
#include "front/terminal/output.h"
#include "front/terminal/output_queue.h"
#include "front/terminal/pacing.h"
#include "front/terminal/pictures.h"
#include "front/terminal/query.h"
#include "front/terminal/replies.h"
#include "pc/machine.h"

namespace front {

constexpr int64_t kBellSpacingNs = 100'000'000;
// How long the terminal's answers are awaited at the start: a local terminal answers in a few
// milliseconds; one that answers nothing must not hold the start up.
constexpr int64_t kAnswerWaitNs = 120'000'000;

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
    OutputQueue output;
    bool speakeron = false;
    // The frame last drawn, to pass over repeats of it quickly.
    pc::Cell lastcells[pc::kTextRows][pc::kTextColumns]{};
    pc::Rgb lastborder{};
    uint8_t lastcursorstart = 0, lastcursorend = 0;
    int64_t lastbell = -kBellSpacingNs;
    // Picture mode (protocol not None): what the terminal answered, the picture's layout and
    // encoders, the pacing; answers to the display's questions are taken out of the input.
    TerminalMode mode = TerminalMode::Auto;
    bool mouse = true;  // mouse reports asked for (the wheel scrolls)
    bool asked = false;
    int64_t askedat = 0;
    TerminalAnswers answers;
    ReplyScanner replies;
    TerminalPictures pictures;
    PicturePacing pacing;
    TerminalLog log;
};

inline bool ShowsPictures(const Terminal& term) {
    return term.pictures.protocol != PictureProtocol::None;
}

}  // namespace front
