#include "front/terminal/pictures.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "front/terminal/screen_bounds.h"

namespace front {

void SetUpPictures(TerminalPictures* p, PictureProtocol protocol, const TerminalAnswers& answers) {
    p->protocol = protocol;
    p->kitty.medium = answers.kittyshm ? KittyMedium::SharedMemory : KittyMedium::Direct;
    // A terminal that does not say has the registers of most sixel terminals today.
    const int now = answers.colourregisters, most = answers.mostcolourregisters;
    p->sixel.registers = now > 0 ? std::min(now, 256) : 256;
    p->moreregisters[0] = p->ownregisters[0] = 0;
    if (protocol == PictureProtocol::Sixel && now > 0 && now < 256 && most > now) {
        p->sixel.registers = std::min(most, 256);
        std::snprintf(p->moreregisters, sizeof p->moreregisters, "\x1b[?1;3;%dS",
                      p->sixel.registers);
        std::snprintf(p->ownregisters, sizeof p->ownregisters, "\x1b[?1;3;%dS", now);
    }
    p->wholeonly = TakesOnlyWholePictures(answers);
    p->cleared = false;
}

bool LayOutPictures(TerminalPictures* p, int pixelwidth, int pixelheight, int cols, int rows,
                    const TerminalAnswers& answers) {
    if (!FitsAScreen(cols, rows, MOST_SCREEN_CELLS)) return false;
    const bool sixel = p->protocol == PictureProtocol::Sixel;
    const auto [areawidth, areaheight] = sixel ? SixelTextArea(answers) : std::pair{0, 0};
    if (!FitsAScreen(pixelwidth, pixelheight, MOST_SCREEN_PIXELS)) {
        // The terminal's answers: its text area, its cells, or where it draws sixel pictures.
        const int64_t width = answers.pixelwidth > 0  ? answers.pixelwidth
                              : answers.cellwidth > 0 ? int64_t{answers.cellwidth} * cols
                                                      : areawidth;
        const int64_t height = answers.pixelheight > 0  ? answers.pixelheight
                               : answers.cellheight > 0 ? int64_t{answers.cellheight} * rows
                                                        : areaheight;
        if (!FitsAScreen(width, height, MOST_SCREEN_PIXELS)) return false;
        pixelwidth = static_cast<int>(width);
        pixelheight = static_cast<int>(height);
    }
    // Some terminals count a border around the cells in (xterm its inner border): the text
    // area is whole cells.
    pixelwidth = pixelwidth / cols * cols;
    pixelheight = pixelheight / rows * rows;
    // xterm tells the window's size, which may be more than its rows: the rows it shows, by
    // the cell it tells or else by where it draws sixel pictures (its text area, or the window
    // less its border as it was when its cells last changed in number).
    if (answers.cellwidth > 0) pixelwidth = std::min(pixelwidth, answers.cellwidth * cols);
    if (answers.cellheight > 0) pixelheight = std::min(pixelheight, answers.cellheight * rows);
    if (areawidth > 0) pixelwidth = std::min(pixelwidth, areawidth / cols * cols);
    if (areaheight > 0) pixelheight = std::min(pixelheight, areaheight / rows * rows);
    int mostwidth = 0, mostheight = 0;
    if (sixel) {
        // xterm draws a band of six rows only where it begins no lower than the top of the
        // last row of cells (and, as other terminals may, none whose next would not fit).
        const int lastrowtop = pixelheight - pixelheight / rows;
        mostwidth = answers.sixelwidth;
        mostheight = std::min((pixelheight - 6) / 6 * 6, lastrowtop / 6 * 6 + 6);
        if (answers.sixelheight > 0) mostheight = std::min(mostheight, answers.sixelheight);
    }
    p->layout = LayOutPicture(pixelwidth, pixelheight, cols, rows, mostwidth, mostheight);
    const PictureLayout& l = p->layout;
    // A sixel picture starts at the screen's corner (sixel display mode): it covers the border
    // above and left of the frame too. One that would then be wider than the terminal allows
    // starts at the cursor instead, in the cell column where the picture begins.
    p->sixelcolumn =
        sixel && mostwidth > 0 && l.left + l.width > mostwidth ? l.left / l.cellwidth : 0;
    const int x0 = p->sixelcolumn * l.cellwidth;
    p->canvas = sixel ? CanvasFor(l, x0, 0, l.left + l.width - x0, l.top + l.height)
                      : CanvasFor(l, l.left, l.top, l.width, l.height);
    p->cleared = false;
    return true;
}

namespace {

// The frame's rows [first, end) that differ from what the terminal shows, and the columns
// [left, right) where they do; false when none.
bool ChangedArea(const std::vector<pc::Rgb>& shown, const pc::Frame& frame, int* first, int* end,
                 int* left, int* right) {
    const size_t row = pc::kFrameWidth;
    *first = pc::kFrameHeight;
    *end = 0;
    *left = pc::kFrameWidth;
    *right = 0;
    for (int y = 0; y < pc::kFrameHeight; ++y) {
        const pc::Rgb* a = shown.data() + static_cast<size_t>(y) * row;
        const pc::Rgb* b = frame.pixels.data() + static_cast<size_t>(y) * row;
        if (std::memcmp(a, b, row * sizeof(pc::Rgb)) == 0) continue;
        *first = std::min(*first, y);
        *end = y + 1;
        int x = 0;
        while (a[x] == b[x]) ++x;
        int last = pc::kFrameWidth - 1;
        while (a[last] == b[last]) --last;
        *left = std::min(*left, x);
        *right = std::max(*right, last + 1);
    }
    return *first < *end;
}

// The canvas columns [first, end) of `canvas` that show the frame's columns [from, to).
void CanvasColumns(const PictureCanvas& canvas, int from, int to, int* first, int* end) {
    *first = canvas.width;
    *end = 0;
    int x = 0;
    for (const PictureCanvas::Run& run : canvas.columns) {
        if (run.source >= from && run.source < to) {
            *first = std::min(*first, x);
            *end = x + run.count;
        }
        x += run.count;
    }
}

// The canvas rows [first, end) of `canvas` that show the frame's rows [from, to).
void CanvasRows(const PictureCanvas& canvas, int from, int to, int* first, int* end) {
    *first = canvas.height;
    *end = 0;
    for (int y = 0; y < canvas.height; ++y) {
        const int source = canvas.rowsource[static_cast<size_t>(y)];
        if (source < from || source >= to) continue;
        *first = std::min(*first, y);
        *end = y + 1;
    }
}

}  // namespace

bool AppendPicture(TerminalPictures* p, const pc::Frame& frame, std::string* out) {
    const bool whole =
        frame.pixels.size() == static_cast<size_t>(pc::kFrameWidth) * pc::kFrameHeight;
    int from = 0, to = pc::kFrameHeight, fromcolumn = 0, tocolumn = pc::kFrameWidth;
    const bool known = p->cleared && frame.border == p->clearedborder && whole &&
                       p->shown.size() == frame.pixels.size();
    if (known && !ChangedArea(p->shown, frame, &from, &to, &fromcolumn, &tocolumn)) return false;
    const bool edit = known && !p->wholeonly;
    if (!p->cleared || !(frame.border == p->clearedborder)) {
        char clear[64];
        std::snprintf(clear, sizeof clear, "\x1b[0;48;2;%d;%d;%dm\x1b[2J", frame.border.r,
                      frame.border.g, frame.border.b);
        *out += clear;
        p->cleared = true;
        p->clearedborder = frame.border;
    }
    const PictureLayout& l = p->layout;
    int first = 0, end = p->canvas.height;
    if (edit) CanvasRows(p->canvas, from, to, &first, &end);
    if (p->protocol == PictureProtocol::Kitty) {
        // Kitty writes a rectangle into the picture shown: only the part that changed (the
        // pulse changes the pixels of one letter).
        int left = 0, right = p->canvas.width;
        if (edit) CanvasColumns(p->canvas, fromcolumn, tocolumn, &left, &right);
        const bool part =
            edit && (first > 0 || end < p->canvas.height || left > 0 || right < p->canvas.width);
        const PictureCanvas area =
            part ? CanvasFor(l, l.left + left, l.top + first, right - left, end - first)
                 : PictureCanvas{};
        if (!KittyPicture(&p->kitty, l, part ? area : p->canvas, frame, out,
                          part ? KittyEdit{left, first} : KittyEdit{})) {
            p->kitty.medium = KittyMedium::Direct;  // shared memory failed: send along from now
        }
    } else if (p->protocol == PictureProtocol::Sixel) {
        if (p->sixelcolumn > 0) {
            // Sixel scrolling mode places the picture at the cursor, which it leaves beside the
            // picture's last row (8452), so that nothing scrolls.
            char place[48];
            std::snprintf(place, sizeof place, "\x1b[?80l\x1b[?8452h\x1b[1;%dH",
                          p->sixelcolumn + 1);
            *out += place;
            p->atcursor = true;
        } else if (p->atcursor) {
            *out += "\x1b[?8452l\x1b[?80h\x1b[H";
            p->atcursor = false;
        } else {
            *out += "\x1b[H";
        }
        const int x0 = p->sixelcolumn * l.cellwidth;
        if (edit && end < p->canvas.height) {
            SixelPicture(&p->sixel, CanvasFor(l, x0, 0, p->canvas.width, end), frame, out, first);
        } else {
            SixelPicture(&p->sixel, p->canvas, frame, out, edit ? first : 0);
        }
    }
    if (whole) {
        p->shown = frame.pixels;
    } else {
        p->shown.clear();
    }
    return true;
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
            // CAN ends a picture cut off; sixel scrolling and the cursor below a picture as
            // terminals start with them.
            return "\x18\x1b[?8452l\x1b[?80l";
        case PictureProtocol::None:
            break;
    }
    return "";
}

void FreePictures(TerminalPictures* p) {
    FreeKittyEncoder(&p->kitty);
}

}  // namespace front
