// Looks at two pictures of the screen (PNG, the frame with its 8-pixel border, at scale 1) for
// the window's end-to-end test:
//   frame_probe voffset REF SHOT   how many scan lines higher SHOT shows REF's text area (0..16)
//   frame_probe scroll REF SHOT    the same over up to 16 rows of text (0..256)
//   frame_probe hoffset REF SHOT   how many pixels further left SHOT shows REF's text area (0..18)
//   frame_probe status REF SHOT    whether the status line (the last 16 scan lines) is the same
//                                  but for the pulse of colour 6
//   frame_probe size SHOT          the picture's width and height
// Prints the answer ("none" when no offset fits); exits 2 on a usage or file fault.
#include <cstdio>
#include <cstring>
#include <string>

#include "front/png_writer.h"

namespace {

constexpr int kBorder = 8, kWidth = 720, kHeight = 400, kStatusLines = 16;
constexpr int kTextLines = kHeight - kStatusLines;

const uint8_t* Pixel(const front::RgbImage& image, int x, int y) {
    return &image.rgb[(static_cast<size_t>(y + kBorder) * image.width + x + kBorder) * 3];
}

bool SameRun(const front::RgbImage& a, int ax, int ay, const front::RgbImage& b, int bx, int by,
             int pixels) {
    return std::memcmp(Pixel(a, ax, ay), Pixel(b, bx, by), static_cast<size_t>(pixels) * 3) == 0;
}

int VerticalOffset(const front::RgbImage& ref, const front::RgbImage& shot, int most) {
    for (int k = 0; k <= most; ++k) {
        bool match = true;
        for (int y = 0; y + k < kTextLines - 16 && match; ++y) {
            match = SameRun(shot, 0, y, ref, 0, y + k, kWidth);
        }
        if (match) return k;
    }
    return -1;
}

int HorizontalOffset(const front::RgbImage& ref, const front::RgbImage& shot) {
    for (int p = 0; p <= 18; ++p) {
        bool match = true;
        for (int y = 0; y < kTextLines && match; ++y) {
            match = SameRun(shot, 0, y, ref, p, y, kWidth - p);
        }
        if (match) return p;
    }
    return -1;
}

// Colour 6 pulses (red and green full, blue running up and down): two pictures of the same
// screen may differ there.
bool Pulsing(const uint8_t* p) {
    return p[0] == 255 && p[1] == 255;
}

bool SameStatus(const front::RgbImage& ref, const front::RgbImage& shot) {
    for (int y = kTextLines; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const uint8_t* a = Pixel(ref, x, y);
            const uint8_t* b = Pixel(shot, x, y);
            if (std::memcmp(a, b, 3) != 0 && !(Pulsing(a) && Pulsing(b))) return false;
        }
    }
    return true;
}

bool Load(const char* path, front::RgbImage* image) {
    std::string error;
    if (!front::ReadPng(path, image, &error)) {
        std::fprintf(stderr, "frame_probe: %s\n", error.c_str());
        return false;
    }
    if (image->width < kWidth + 2 * kBorder || image->height < kHeight + 2 * kBorder) {
        std::fprintf(stderr, "frame_probe: %s: %d x %d is too small\n", path, image->width,
                     image->height);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    front::RgbImage ref, shot;
    if (what == "size" && argc == 3) {
        std::string error;
        if (!front::ReadPng(argv[2], &shot, &error)) {
            std::fprintf(stderr, "frame_probe: %s\n", error.c_str());
            return 2;
        }
        std::printf("%dx%d\n", shot.width, shot.height);
        return 0;
    }
    if (argc != 4 || !Load(argv[2], &ref) || !Load(argv[3], &shot)) {
        std::fprintf(stderr,
                     "usage: frame_probe voffset|scroll|hoffset|status REF SHOT | size SHOT\n");
        return 2;
    }
    int offset = -1;
    if (what == "voffset") {
        offset = VerticalOffset(ref, shot, 16);
    } else if (what == "scroll") {
        offset = VerticalOffset(ref, shot, 256);
    } else if (what == "hoffset") {
        offset = HorizontalOffset(ref, shot);
    } else if (what == "status") {
        std::puts(SameStatus(ref, shot) ? "same" : "differs");
        return 0;
    } else {
        std::fprintf(stderr, "frame_probe: unknown question %s\n", what.c_str());
        return 2;
    }
    if (offset < 0) {
        std::puts("none");
    } else {
        std::printf("%d\n", offset);
    }
    return 0;
}
