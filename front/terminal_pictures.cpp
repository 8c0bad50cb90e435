#include "front/terminal_pictures.h"

#include <algorithm>
#include <cstdio>

namespace front {

void SetUpPictures(TerminalPictures* p, PictureProtocol protocol, const TerminalAnswers& answers) {
    p->protocol = protocol;
    p->kitty.medium = answers.kittyshm ? KittyMedium::SharedMemory : KittyMedium::Direct;
    // A terminal that does not say has the registers of most sixel terminals today.
    const int registers = std::max(answers.colourregisters, answers.mostcolourregisters);
    p->sixel.registers = registers > 0 ? std::min(registers, 256) : 256;
    p->cleared = false;
}

bool LayOutPictures(TerminalPictures* p, int pixelwidth, int pixelheight, int cols, int rows,
                    const TerminalAnswers& answers) {
    if (pixelwidth <= 0 || pixelheight <= 0) {
        // The terminal's answers: its text area, or its cells.
        pixelwidth = answers.pixelwidth > 0 ? answers.pixelwidth : answers.cellwidth * cols;
        pixelheight = answers.pixelheight > 0 ? answers.pixelheight : answers.cellheight * rows;
    }
    if (pixelwidth <= 0 || pixelheight <= 0 || cols <= 0 || rows <= 0) return false;
    // Some terminals count a border around the cells in (xterm its inner border): the text
    // area is whole cells.
    pixelwidth = pixelwidth / cols * cols;
    pixelheight = pixelheight / rows * rows;
    const bool sixel = p->protocol == PictureProtocol::Sixel;
    int mostwidth = 0, mostheight = 0;
    if (sixel) {
        // xterm draws a band of six rows only when the next would fit below it too.
        mostwidth = answers.sixelwidth;
        mostheight = (pixelheight - 6) / 6 * 6;
        if (answers.sixelheight > 0) mostheight = std::min(mostheight, answers.sixelheight);
    }
    p->layout = LayOutPicture(pixelwidth, pixelheight, cols, rows, mostwidth, mostheight);
    const PictureLayout& l = p->layout;
    // A sixel picture starts at the screen's corner (sixel display mode): it covers the border
    // above and left of the frame too.
    p->canvas = sixel ? CanvasFor(l, 0, 0, l.left + l.width, l.top + l.height)
                      : CanvasFor(l, l.left, l.top, l.width, l.height);
    p->cleared = false;
    return true;
}

void AppendPicture(TerminalPictures* p, const pc::Frame& frame, std::string* out) {
    if (!p->cleared || !(frame.border == p->clearedborder)) {
        char clear[64];
        std::snprintf(clear, sizeof clear, "\x1b[0;48;2;%d;%d;%dm\x1b[2J", frame.border.r,
                      frame.border.g, frame.border.b);
        *out += clear;
        p->cleared = true;
        p->clearedborder = frame.border;
    }
    if (p->protocol == PictureProtocol::Kitty) {
        if (!KittyPicture(&p->kitty, p->layout, p->canvas, frame, out)) {
            p->kitty.medium = KittyMedium::Direct;  // shared memory failed: send along from now
        }
    } else if (p->protocol == PictureProtocol::Sixel) {
        *out += "\x1b[H";
        SixelPicture(&p->sixel, p->canvas, frame, out);
    }
}

const char* PictureTakeOverSequence(PictureProtocol protocol) {
    // Sixel display mode: pictures at the screen's corner, never scrolling it.
    return protocol == PictureProtocol::Sixel ? "\x1b[?80h" : "";
}

const char* PictureRestoreSequence(PictureProtocol protocol) {
    switch (protocol) {
        case PictureProtocol::Kitty:
            // ST ends a command a signal may have cut off; then the picture goes.
            return "\x1b\\\x1b_Ga=d,d=A,q=2\x1b\\";
        case PictureProtocol::Sixel:
            // CAN ends a picture cut off; sixel scrolling as terminals start with it.
            return "\x18\x1b[?80l";
        case PictureProtocol::None:
            break;
    }
    return "";
}

void FreePictures(TerminalPictures* p) {
    FreeKittyEncoder(&p->kitty);
}

}  // namespace front
