// Holds a screenshot of a sixel terminal smaller than the VGA picture against the picture the
// viewer meant to show there: the headless frame scaled down by the program's own layout
// (front/picture/layout.h), as a sixel picture drawn from the text area's corner covers it.
//   reduced_shot SHOT.png X Y TEXTWIDTH TEXTHEIGHT FRAME.png W H LEFT TOP COLS ROWS CW CH
// SHOT: the window, its text area (TEXTWIDTH × TEXTHEIGHT pixels, the rows the terminal shows)
// at X, Y; FRAME: the headless frame (with its 8-pixel border); W ... CH: the layout the
// viewer's terminal log tells (the picture's size and place, the cells and their size).
// Prints whether the picture lies within the text area, how many of the status line's scan
// lines the window shows as they must be, and how many pixels differ (colours within the
// rounding of a sixel colour's percent; colour 6 pulses, so its blue may differ by one amount
// throughout). Exits 0 when all is as it must be, 1 when not, 2 on a usage or file fault.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "front/picture/layout.h"
#include "front/picture/sixel.h"
#include "front/script/png_writer.h"

namespace {

constexpr int kBorder = 8, kStatusFirstLine = pc::kFrameHeight - 16;

bool Read(const char* path, front::RgbImage* image) {
    std::string error;
    if (front::ReadPng(path, image, &error)) return true;
    std::fprintf(stderr, "reduced_shot: %s\n", error.c_str());
    return false;
}

// The headless display's PNG as the frame it was made from.
bool FrameOf(const front::RgbImage& image, pc::Frame* frame) {
    if (image.width != pc::kFrameWidth + 2 * kBorder ||
        image.height != pc::kFrameHeight + 2 * kBorder) {
        return false;
    }
    frame->border = {image.rgb[0], image.rgb[1], image.rgb[2]};
    frame->pixels.resize(static_cast<size_t>(pc::kFrameWidth) * pc::kFrameHeight);
    for (int y = 0; y < pc::kFrameHeight; ++y) {
        for (int x = 0; x < pc::kFrameWidth; ++x) {
            const uint8_t* p =
                &image.rgb[(static_cast<size_t>(y + kBorder) * image.width + x + kBorder) * 3];
            frame->pixels[static_cast<size_t>(y) * pc::kFrameWidth + x] = {p[0], p[1], p[2]};
        }
    }
    return true;
}

// Whether a component shown is one a sixel terminal may show for `want`, given in percent.
bool ThroughPercent(uint8_t shown, uint8_t want) {
    return std::abs(shown * 100 - front::SixelPercent(want) * 255) <= 100;
}

struct Holding {
    int pulseblue = -1;  // the blue colour 6 shows, once seen
};

bool Same(const uint8_t* shown, const uint8_t* want, Holding* h) {
    const bool red = ThroughPercent(shown[0], want[0]);
    const bool green = ThroughPercent(shown[1], want[1]);
    if (red && green && ThroughPercent(shown[2], want[2])) return true;
    // Colour 6 is red and green in full (as yellow is, which does not pulse).
    if (want[0] != 255 || want[1] != 255 || !red || !green) return false;
    if (h->pulseblue < 0) h->pulseblue = shown[2];
    return shown[2] == h->pulseblue;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 15) {
        std::fprintf(stderr,
                     "usage: reduced_shot SHOT.png X Y TEXTWIDTH TEXTHEIGHT FRAME.png W H LEFT TOP "
                     "COLS ROWS CW CH\n");
        return 2;
    }
    front::RgbImage shot, image;
    pc::Frame frame;
    if (!Read(argv[1], &shot) || !Read(argv[6], &image)) return 2;
    if (!FrameOf(image, &frame)) {
        std::fprintf(stderr, "reduced_shot: %s is not a frame\n", argv[6]);
        return 2;
    }
    const int x0 = std::atoi(argv[2]), y0 = std::atoi(argv[3]);
    const int textwidth = std::atoi(argv[4]), textheight = std::atoi(argv[5]);
    front::PictureLayout l;
    l.width = std::atoi(argv[7]);
    l.height = std::atoi(argv[8]);
    l.left = std::atoi(argv[9]);
    l.top = std::atoi(argv[10]);
    l.cols = std::atoi(argv[11]);
    l.rows = std::atoi(argv[12]);
    l.cellwidth = std::atoi(argv[13]);
    l.cellheight = std::atoi(argv[14]);
    if (l.width < 1 || l.height < 1 || l.left < 0 || l.top < 0 || x0 < 0 || y0 < 0 ||
        l.width > pc::kFrameWidth || l.height > pc::kFrameHeight) {
        std::fprintf(stderr, "reduced_shot: no picture of that size and place\n");
        return 2;
    }

    bool good = true;
    const int right = l.left + l.width, bottom = l.top + l.height;
    if (right <= textwidth && bottom <= textheight) {
        std::printf("fits: %d x %d pixels at %d, %d in %d x %d\n", l.width, l.height, l.left, l.top,
                    textwidth, textheight);
    } else {
        std::printf("does not fit: %d x %d pixels at %d, %d reach past %d x %d\n", l.width,
                    l.height, l.left, l.top, textwidth, textheight);
        good = false;
    }

    // The picture as a sixel picture from the text area's corner shows it.
    const front::PictureCanvas canvas = front::CanvasFor(l, 0, 0, right, bottom);
    std::vector<uint8_t> want;
    front::PaintCanvas(canvas, frame, &want);
    Holding holding;
    long differ = 0;
    int statuslines = 0, statusshown = 0;
    for (int j = 0; j < canvas.height; ++j) {
        const bool status = canvas.rowsource[static_cast<size_t>(j)] >= kStatusFirstLine;
        statuslines += status;
        const int y = y0 + j;
        if (j >= textheight || y >= shot.height) {
            differ += canvas.width;
            continue;
        }
        long rowdiffer = 0;
        for (int i = 0; i < canvas.width; ++i) {
            const int x = x0 + i;
            const uint8_t* w = &want[(static_cast<size_t>(j) * canvas.width + i) * 3];
            if (i >= textwidth || x >= shot.width ||
                !Same(&shot.rgb[(static_cast<size_t>(y) * shot.width + x) * 3], w, &holding)) {
                ++rowdiffer;
            }
        }
        differ += rowdiffer;
        statusshown += status && rowdiffer == 0;
    }
    std::printf("status line: %d of %d scan lines shown\n", statusshown, statuslines);
    std::printf("pixels that differ: %ld of %ld\n", differ,
                static_cast<long>(canvas.width) * canvas.height);
    if (statuslines == 0 || statusshown != statuslines || differ != 0) good = false;
    return good ? 0 : 1;
}
