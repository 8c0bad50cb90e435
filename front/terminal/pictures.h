// The terminal display's picture mode: the output that brings the terminal up to date with a
// frame in the chosen protocol, the cells around the picture in the border colour, and what
// taking the terminal over and giving it back add to the cell mode's sequences.
#pragma once

#include <string>
#include <vector>

#include "front/picture/kitty.h"
#include "front/picture/layout.h"
#include "front/picture/sixel.h"
#include "front/terminal/query.h"
#include "pc/machine.h"

namespace front {

struct TerminalPictures {
    PictureProtocol protocol = PictureProtocol::None;
    PictureLayout layout;
    PictureCanvas canvas;  // the part of the terminal each picture covers
    // Sixel: the cell column a picture starts in when it is placed at the cursor (0: at the
    // screen's corner, in sixel display mode), and whether the last one was.
    int sixelcolumn = 0;
    bool atcursor = false;
    KittyEncoder kitty;
    SixelEncoder sixel;
    // Each picture goes whole: the terminal keeps nothing of one it is sent over (mlterm erases
    // what a sixel band does not cover) or ignores kitty's edits of one (Konsole).
    bool wholeonly = false;
    bool cleared = false;  // the cells show the border colour below
    pc::Rgb clearedborder{};
    std::vector<pc::Rgb> shown;  // the frame's pixels as the terminal has them, once whole
    // A sixel terminal that allows more colour registers than it has is given them (XTSMGRAPHICS)
    // while the viewer is up, and its own number back at the end; empty when not needed.
    char moreregisters[32] = "";
    char ownregisters[32] = "";
};

// Sets the protocol up from the terminal's answers.
void SetUpPictures(TerminalPictures* pictures, PictureProtocol protocol,
                   const TerminalAnswers& answers);
// Lays the picture out on the terminal's text area; false when the size in pixels is not
// known. The next picture clears the cells first.
bool LayOutPictures(TerminalPictures* pictures, int pixelwidth, int pixelheight, int cols, int rows,
                    const TerminalAnswers& answers);

// Appends what shows the frame: the cells cleared in the border colour when it changed or the
// layout did, then the picture; where only some rows changed since the last, only those (the
// pulse of a colour in the status line). False when nothing changed.
bool AppendPicture(TerminalPictures* pictures, const pc::Frame& frame, std::string* out);

// Added after the cell mode's take-over, and before its restore (fixed strings, for signal
// handlers).
const char* PictureTakeOverSequence(PictureProtocol protocol);
const char* PictureRestoreSequence(PictureProtocol protocol);

void FreePictures(TerminalPictures* pictures);

}  // namespace front
