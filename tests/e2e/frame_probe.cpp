// Looks at two pictures of the screen (PNG, the frame with its 8-pixel border, at scale 1) for
// the window's end-to-end test:
//   frame_probe voffset REF SHOT   how many scan lines higher SHOT shows REF's text area (0..16)
//   frame_probe scroll REF SHOT    the same over up to 16 rows of text (0..256)
//   frame_probe hoffset REF SHOT   how many pixels further left SHOT shows REF's text area (0..18)
//   frame_probe status REF SHOT    whether the status line (the last 16 scan lines) is the same
//                                  but for the pulse of colour 6
//   frame_probe size SHOT          the picture's width and height
//   frame_probe match REF... -- SHOT...
//                                  for each SHOT, the number (from 0) of the first REF whose
//                                  text area (the picture but the status line) it shows, and
//                                  of the first REF whose status line it shows, pixel for pixel
//                                  but for the pulse of colour 6; "none" where none is
//   frame_probe screen XWD X Y REF whether the X server's screen (the framebuffer file of
//                                  Xvfb -fbdir, in XWD form) shows REF at X, Y: "same" or
//                                  "differs", again but for the pulse
// Prints the answer ("none" when no offset fits); exits 2 on a usage or file fault.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "front/script/png_writer.h"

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

// Rows first .. last - 1 of the two pictures (counted in the whole picture, border included)
// are the same, pixel for pixel, where the pulse may have given colour 6 another shade.
bool SameRows(const front::RgbImage& a, const front::RgbImage& b, int first, int last) {
    if (a.width != b.width || a.height != b.height) return false;
    const size_t row = static_cast<size_t>(a.width) * 3;
    for (size_t i = first * row; i < last * row; i += 3) {
        const uint8_t* p = &a.rgb[i];
        const uint8_t* q = &b.rgb[i];
        if (std::memcmp(p, q, 3) != 0 && !(Pulsing(p) && Pulsing(q))) return false;
    }
    return true;
}

bool SamePicture(const front::RgbImage& a, const front::RgbImage& b) {
    return SameRows(a, b, 0, a.height);
}

// The picture but the status line: the border above and below it, and the text area.
bool SameText(const front::RgbImage& a, const front::RgbImage& b) {
    return SameRows(a, b, 0, kBorder + kTextLines) &&
           SameRows(a, b, kBorder + kHeight, std::min(a.height, b.height));
}

bool SameStatusLine(const front::RgbImage& a, const front::RgbImage& b) {
    return SameRows(a, b, kBorder + kTextLines, kBorder + kHeight);
}

// The part of the X server's screen at x, y of the reference's size, from Xvfb's framebuffer
// file: an XWD header (its fields most significant byte first), the colour map, then the
// pixels of a 24-bit TrueColor screen as 32-bit words in the server's own byte order.
bool ReadScreen(const char* path, int x, int y, int width, int height, front::RgbImage* part) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    auto field = [&](int n) -> uint32_t {
        const uint8_t* f = &file[static_cast<size_t>(n) * 4];
        return uint32_t{f[0]} << 24 | uint32_t{f[1]} << 16 | uint32_t{f[2]} << 8 | f[3];
    };
    if (file.size() < 100) {
        std::fprintf(stderr, "frame_probe: %s: no XWD header\n", path);
        return false;
    }
    const uint32_t headersize = field(0), screenw = field(4), screenh = field(5);
    const uint32_t byteorder = field(7), bpp = field(11), stride = field(12);
    const uint32_t redmask = field(14), greenmask = field(15), bluemask = field(16);
    const uint32_t ncolors = field(19);
    const size_t pixels = headersize + size_t{ncolors} * 12;
    if (bpp != 32 || redmask != 0xFF0000 || greenmask != 0xFF00 || bluemask != 0xFF || x < 0 ||
        y < 0 || static_cast<uint32_t>(x + width) > screenw ||
        static_cast<uint32_t>(y + height) > screenh ||
        file.size() < pixels + size_t{stride} * screenh) {
        std::fprintf(stderr, "frame_probe: %s: not a 24-bit screen holding %d x %d at %d, %d\n",
                     path, width, height, x, y);
        return false;
    }
    part->width = width;
    part->height = height;
    part->rgb.resize(static_cast<size_t>(width) * height * 3);
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            const uint8_t* w = &file[pixels + size_t{stride} * (y + row) + size_t{4} * (x + col)];
            const uint32_t word = byteorder == 0 ? uint32_t{w[0]} | uint32_t{w[1]} << 8 |
                                                       uint32_t{w[2]} << 16 | uint32_t{w[3]} << 24
                                                 : uint32_t{w[0]} << 24 | uint32_t{w[1]} << 16 |
                                                       uint32_t{w[2]} << 8 | w[3];
            uint8_t* out = &part->rgb[(static_cast<size_t>(row) * width + col) * 3];
            out[0] = static_cast<uint8_t>(word >> 16);
            out[1] = static_cast<uint8_t>(word >> 8);
            out[2] = static_cast<uint8_t>(word);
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
    if (what == "match") {
        std::vector<front::RgbImage> refs;
        int i = 2;
        for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
            refs.emplace_back();
            if (!Load(argv[i], &refs.back())) return 2;
        }
        if (refs.empty() || i == argc) {
            std::fprintf(stderr, "usage: frame_probe match REF... -- SHOT...\n");
            return 2;
        }
        auto first = [&](bool (*same)(const front::RgbImage&, const front::RgbImage&)) {
            size_t n = 0;
            while (n < refs.size() && !same(refs[n], shot)) ++n;
            return n < refs.size() ? std::to_string(n) : std::string("none");
        };
        for (++i; i < argc; ++i) {
            if (!Load(argv[i], &shot)) return 2;
            std::printf("%s %s\n", first(SameText).c_str(), first(SameStatusLine).c_str());
        }
        return 0;
    }
    if (what == "screen" && argc == 6) {
        if (!Load(argv[5], &ref)) return 2;
        if (!ReadScreen(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), ref.width, ref.height,
                        &shot)) {
            return 2;
        }
        std::puts(SamePicture(ref, shot) ? "same" : "differs");
        return 0;
    }
    if (argc != 4 || !Load(argv[2], &ref) || !Load(argv[3], &shot)) {
        std::fprintf(stderr,
                     "usage: frame_probe voffset|scroll|hoffset|status REF SHOT | size SHOT |"
                     " match REF... -- SHOT... | screen XWD X Y REF\n");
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
