// The auto-scroll: the text moves by itself, step scan lines a frame (or one scan line every
// few frames), carrying what is left of one row into the next, until a key other than the
// speed and direction keys stops it.
#include "driver/auto_scroll.h"

#include "base/program_state.h"
#include "display/console.h"
#include "display/status_line.h"
#include "display/vga.h"
#include "filemem/file_memory.h"
#include "keymap/key_read.h"
#include "view/view.h"
#include "view/view_moves.h"

namespace {

struct AutoScrollRun {
    TView* v;
    int cellh;
    int step;       // scan lines per frame
    int phase;      // where the next row starts, 0 to cellh - 1
    int acc;        // the preset row scan in use
    bool switched;  // the direction was reversed within the row under way
    bool held;      // the row's last scan line has been held for its frames already
    bool finished;
    KeyEntry last;  // the key that ended the run, all zero when it ended by itself
};

// What a served key asks of the cycle that served it.
enum class Served { GoOn, Reversed, Finished };

// Positive speeds step every frame; a negative speed -w holds each scan line for w frames.
void WaitFrame() {
    const int waits = animspeed < 0 ? -animspeed : 1;
    for (int i = 0; i < waits; ++i) WaitRetraceStart();
}

// The wait that comes before the next scan line is shown, unless the end of the row spent it
// already.
void WaitFrameUnlessHeld(AutoScrollRun& run) {
    if (run.held) {
        run.held = false;
        return;
    }
    WaitFrame();
}

void Finish(AutoScrollRun& run, const KeyEntry& key) {
    // A row under way downwards is still drawn at its old place: complete it.
    if (animup == 0) moveRows(run.v, +1);
    WaitFrameUnlessHeld(run);
    SetPresetRowScan(0);
    render(run.v);
    DrawStatusLine();
    run.last = key;
    run.finished = true;
}

void FinishWithNothing(AutoScrollRun& run) {
    Finish(run, KeyEntry{});
}

Served ServeKey(AutoScrollRun& run) {
    KeyEntry e;
    ReadKey(&e);
    switch (e.cmd) {
        case CMD_ANIM_FASTER:
        case CMD_ANIM_SLOWER:
            run.step = AnimSpeedStep(e.cmd);
            return Served::GoOn;
        case CMD_ANIM_REVERSE:
            animup = animup ? 0 : 1;
            run.switched = true;
            return Served::Reversed;
        default:
            Finish(run, e);
            return Served::Finished;
    }
}

// At a negative speed the keyboard is looked at after every scan line.
bool ServeWithinRow(AutoScrollRun& run) {
    if (animspeed < 0 && kbhit()) return ServeKey(run) != Served::GoOn;
    return false;
}

// Serves a waiting key at the end of a row, at every speed; true when the row's phase is not
// to be carried on. At a negative speed the row's last scan line is held for its frames first
// (the wait the next row would begin with): a key pressed while it is held stops the row it
// was pressed in, instead of being seen only once the next row is drawn and completing that
// one too.
bool ServeAtRowEnd(AutoScrollRun& run) {
    if (animspeed < 0) {
        WaitFrame();
        run.held = true;
    }
    if (kbhit()) return ServeKey(run) != Served::GoOn;
    return false;
}

int Wrap(const AutoScrollRun& run, int lines) {
    return lines % run.cellh;
}

// One text row towards the start: the view moves up at once and is shown shifted down by the
// rest of the row, which then runs out step by step.
void UpwardCycle(AutoScrollRun& run) {
    if (run.switched) {
        run.switched = false;
        if (run.acc < run.step) {
            run.phase = Wrap(run, run.cellh - Wrap(run, run.step - run.acc));
            if (moveRows(run.v, -1) == 0) return FinishWithNothing(run);
        } else {
            run.phase = run.acc;
        }
    } else {
        if (moveRows(run.v, -1) == 0) return FinishWithNothing(run);
        // A phase of 0 (a whole row left over) starts the new row unshifted: the preset row
        // scan never reaches cellh.
        run.phase = Wrap(run, run.cellh - run.phase);
    }
    WaitFrameUnlessHeld(run);
    run.acc = run.phase;
    SetPresetRowScan(static_cast<uint8_t>(run.acc));
    render(run.v);
    DrawStatusLine();
    if (run.acc < run.step) {
        // The step reaches past this row. At a whole-row step every row ends here, so this is
        // where the keyboard must be looked at too.
        if (run.step >= run.cellh && ServeAtRowEnd(run)) return;
        run.phase = Wrap(run, run.step - run.acc);
        return;
    }
    do {
        run.acc -= run.step;
        WaitFrame();
        SetPresetRowScan(static_cast<uint8_t>(run.acc));
        if (ServeWithinRow(run)) return;
    } while (run.acc >= run.step);
    if (ServeAtRowEnd(run)) return;
    run.phase = Wrap(run, run.step - run.acc);
}

// One text row towards the end: the old drawing glides up by step scan lines a frame, then the
// view moves one row and the remainder is carried into the next.
void DownwardCycle(AutoScrollRun& run) {
    if (run.switched) {
        run.switched = false;
        if (run.acc + run.step >= run.cellh) {
            run.phase = Wrap(run, run.acc + run.step);
            if (moveRows(run.v, +1) == 0) return FinishWithNothing(run);
        } else {
            run.phase = run.acc;
        }
    } else {
        // Only a test that one more row exists; the view stays where it was.
        if (moveRows(run.v, +1) == 0) return FinishWithNothing(run);
        moveRows(run.v, -1);
    }
    WaitFrameUnlessHeld(run);
    render(run.v);
    run.acc = run.phase;
    for (;;) {
        if (run.acc != run.phase) WaitFrame();
        SetPresetRowScan(static_cast<uint8_t>(run.acc));
        if (ServeWithinRow(run)) return;
        if (run.acc + run.step >= run.cellh) break;
        run.acc += run.step;
    }
    if (ServeAtRowEnd(run)) return;
    run.phase = Wrap(run, run.acc + run.step);
    moveRows(run.v, +1);
    DrawStatusLine();
}

}  // namespace

void AutoScroll(KeyEntry* pending, uint16_t code) {
    TView* v = state.view;
    TFileMem* fm = state.filemem;
    int32_t last = lastline(fm);
    // A file that fits on one screen has nowhere to go.
    if (last > 0 && state.screen.rows > last) {
        DropWaitingKeys();
        *pending = KeyEntry{};
        return;
    }
    if (animinit == 0) {
        animinit = 1;
        animup = (last > 0 && last - currentLine(v) < 10) ? 1 : 0;
    }
    // At either end of the file the direction of the last run is turned.
    if (currentLine(v) == last) animup = 1;
    if (currentLine(v) == 1) animup = 0;

    AutoScrollRun run{};
    run.v = v;
    run.cellh = state.screen.cellh;
    run.step = AnimSpeedStep(code);
    DropWaitingKeys();
    run.phase = Wrap(run, run.step);
    run.acc = 0;
    run.switched = false;
    while (!run.finished) {
        if (animup)
            UpwardCycle(run);
        else
            DownwardCycle(run);
    }
    *pending = run.last;
}

int AnimSpeedStep(uint16_t code) {
    const int cellh = state.screen.cellh;
    if (code == CMD_ANIM_FASTER) {
        // The speeds -1, 0 and 1 are one: the next step up is 2 scan lines a frame.
        if (animspeed >= -1 && animspeed <= 1)
            animspeed = 2;
        else if (animspeed < cellh)
            ++animspeed;
    } else if (code == CMD_ANIM_SLOWER) {
        if (animspeed >= -1 && animspeed <= 1)
            animspeed = -2;
        else if (animspeed > -25)
            --animspeed;
    }
    return animspeed > 1 ? animspeed : 1;
}
