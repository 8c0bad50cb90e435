// Looks at screenshots of a terminal window (xwd dumps) for the picture-mode end-to-end test:
//   terminal_shot png SHOT.xwd OUT.png
//       the whole window as PNG
//   terminal_shot extract SHOT.xwd X Y SCALE OUT.png
//       the picture at (X, Y) of the window, 720 × 400 VGA pixels of SCALE × SCALE terminal
//       pixels each, as a frame at scale 1 with an 8-pixel border of the colour just outside it
//       (as the headless display writes its frames); fails when a block is not of one colour
//   terminal_shot find [--sixel|--percent] SHOT.png... -- FRAME.png...
//       for each extracted picture a line: the picture and the first frame it shows exactly,
//       or "none" with the fewest pixels any frame differs in. Colour 6 pulses, so its blue may
//       differ (by one amount for the whole picture); with --sixel each frame's colours are
//       taken as xterm shows a sixel colour given in percent; with --percent as any sixel
//       terminal may (within one of the colour in percent, however it rounds)
//   terminal_shot lines A.png B.png
//       the number of the picture's scan lines in which two frames differ
//   terminal_shot hshift|vshift REF.png SHOT.png
//       how many pixels further left (scan lines higher) SHOT shows REF's text, or "none"
//   terminal_shot status [--sixel] REF.png SHOT.png
//       whether the status line's first 20 cells (the file's name) are where REF has them
//   terminal_shot count SHOT.xwd R,G,B
//       how many pixels of the window have that colour
//   terminal_shot place [--sixel] SHOT.xwd FRAME.png SCALE R,G,B
//       where in the window the frame's picture is, at SCALE, found by the first pixel of that
//       colour (rows from the top, each from the left) in both: "X Y", for extract; with
//       --sixel the window's colour is the one a sixel terminal shows for it
//   terminal_shot copper SHOT.png
//       the longest run of scan lines whose commonest colour is a grey that differs from the
//       line above's (a copper bar drawn line by line, not cell row by cell row)
// Exits 2 on a usage or file fault, 1 when a picture is not what it must be.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "front/picture/sixel.h"
#include "front/script/png_writer.h"

namespace {

constexpr int kBorder = 8, kWidth = 720, kHeight = 400;

uint32_t BigEndian(const unsigned char* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

int Shift(uint32_t mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// An X window dump in a true-colour visual, 24 or 32 bits a pixel.
bool ReadXwd(const char* path, front::RgbImage* image) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    if (data.size() < 100) {
        std::fprintf(stderr, "terminal_shot: %s: not a window dump\n", path);
        return false;
    }
    auto field = [&](int i) { return BigEndian(&data[static_cast<size_t>(i) * 4]); };
    const uint32_t headersize = field(0), format = field(2), width = field(4), height = field(5);
    const uint32_t byteorder = field(7), bpp = field(11), bytesperline = field(12);
    const uint32_t red = field(14), green = field(15), blue = field(16), ncolours = field(19);
    const size_t start = headersize + size_t{ncolours} * 12;
    if (format != 2 || (bpp != 32 && bpp != 24) ||
        data.size() < start + size_t{bytesperline} * height) {
        std::fprintf(stderr, "terminal_shot: %s: not a true-colour dump\n", path);
        return false;
    }
    image->width = static_cast<int>(width);
    image->height = static_cast<int>(height);
    image->rgb.resize(size_t{width} * height * 3);
    const int bytes = static_cast<int>(bpp / 8);
    for (uint32_t y = 0; y < height; ++y) {
        const unsigned char* row = &data[start + size_t{y} * bytesperline];
        for (uint32_t x = 0; x < width; ++x) {
            const unsigned char* p = row + size_t{x} * bytes;
            uint32_t v = 0;
            for (int b = 0; b < bytes; ++b) {
                v |= uint32_t{byteorder == 0 ? p[b] : p[bytes - 1 - b]} << (8 * b);
            }
            uint8_t* out = &image->rgb[(size_t{y} * width + x) * 3];
            out[0] = static_cast<uint8_t>((v & red) >> Shift(red));
            out[1] = static_cast<uint8_t>((v & green) >> Shift(green));
            out[2] = static_cast<uint8_t>((v & blue) >> Shift(blue));
        }
    }
    return true;
}

bool ReadPicture(const char* path, front::RgbImage* image) {
    std::string error;
    if (!front::ReadPng(path, image, &error)) {
        std::fprintf(stderr, "terminal_shot: %s\n", error.c_str());
        return false;
    }
    if (image->width != kWidth + 2 * kBorder || image->height != kHeight + 2 * kBorder) {
        std::fprintf(stderr, "terminal_shot: %s is %d x %d, not a frame\n", path, image->width,
                     image->height);
        return false;
    }
    return true;
}

const uint8_t* At(const front::RgbImage& image, int x, int y) {
    return &image.rgb[(static_cast<size_t>(y) * image.width + x) * 3];
}

bool Write(const std::string& path, const front::RgbImage& image) {
    std::string error;
    if (front::WritePng(path, image, &error)) return true;
    std::fprintf(stderr, "terminal_shot: %s\n", error.c_str());
    return false;
}

int Extract(const front::RgbImage& shot, int x0, int y0, int scale, const std::string& out) {
    if (scale < 1 || x0 < 1 || y0 < 1 || x0 + kWidth * scale > shot.width ||
        y0 + kHeight * scale > shot.height) {
        std::fprintf(stderr, "terminal_shot: the picture does not fit the %d x %d window\n",
                     shot.width, shot.height);
        return 2;
    }
    front::RgbImage frame{.width = kWidth + 2 * kBorder, .height = kHeight + 2 * kBorder};
    frame.rgb.resize(static_cast<size_t>(frame.width) * frame.height * 3);
    const uint8_t* border = At(shot, x0 - 1, y0 - 1);
    for (size_t i = 0; i < frame.rgb.size(); i += 3) std::memcpy(&frame.rgb[i], border, 3);
    long mixed = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const uint8_t* first = At(shot, x0 + x * scale, y0 + y * scale);
            for (int dy = 0; dy < scale; ++dy) {
                for (int dx = 0; dx < scale; ++dx) {
                    if (std::memcmp(At(shot, x0 + x * scale + dx, y0 + y * scale + dy), first, 3))
                        ++mixed;
                }
            }
            std::memcpy(
                &frame.rgb[(static_cast<size_t>(y + kBorder) * frame.width + x + kBorder) * 3],
                first, 3);
        }
    }
    if (!Write(out, frame)) return 2;
    if (mixed > 0) {
        std::printf("%ld terminal pixels differ from the block they belong to\n", mixed);
        return 1;
    }
    return 0;
}

// A sixel colour component as xterm shows it: given in percent, taken to X's 16 bits, of which
// a 24-bit visual keeps the high 8.
uint8_t ThroughPercent(uint8_t c) {
    return static_cast<uint8_t>(front::SixelPercent(c) * 65535 / 100 >> 8);
}

// How many pixels of the picture (border excluded) differ; colour 6's blue may differ by one
// amount throughout.
// With enough, stops counting there.
// How frame colours are held against the shot's: exactly, as xterm shows a sixel colour, or
// within the rounding of a sixel colour's percent.
enum Match { kExact = 0, kXterm = 1, kPercent = 2 };

bool SameComponent(uint8_t shown, uint8_t want, int match) {
    if (match != kPercent) return shown == want;
    const int exact100 = front::SixelPercent(want) * 255;  // the colour in hundredths
    return std::abs(shown * 100 - exact100) <= 100;
}

long Differences(const front::RgbImage& shot, const front::RgbImage& frame, int sixel, int top = 0,
                 int width = kWidth, long enough = -1, int bottom = kHeight) {
    long differ = 0;
    int pulseblue = -1;
    for (int y = kBorder + top; y < kBorder + bottom; ++y) {
        for (int x = kBorder; x < kBorder + width; ++x) {
            const uint8_t* s = At(shot, x, y);
            const uint8_t* f = At(frame, x, y);
            uint8_t want[3] = {f[0], f[1], f[2]};
            if (sixel == kXterm) {
                for (uint8_t& c : want) c = ThroughPercent(c);
            }
            const bool red = SameComponent(s[0], want[0], sixel);
            const bool green = SameComponent(s[1], want[1], sixel);
            if (red && green && SameComponent(s[2], want[2], sixel)) continue;
            // Colour 6 is red and green in full (as yellow is, which does not pulse).
            if (f[0] == 255 && f[1] == 255 && red && green) {
                if (pulseblue < 0) pulseblue = s[2];
                if (s[2] == pulseblue) continue;
            }
            if (++differ == enough) return differ;
        }
    }
    return differ;
}

int Find(int argc, char** argv) {
    int first = 2;
    int sixel = kExact;
    if (argc > first && std::strcmp(argv[first], "--sixel") == 0) sixel = kXterm;
    if (argc > first && std::strcmp(argv[first], "--percent") == 0) sixel = kPercent;
    if (sixel != kExact) ++first;
    int split = first;
    while (split < argc && std::strcmp(argv[split], "--") != 0) ++split;
    if (split == first || split + 1 >= argc) return 2;
    std::vector<front::RgbImage> frames(static_cast<size_t>(argc - split - 1));
    for (int i = split + 1; i < argc; ++i) {
        if (!ReadPicture(argv[i], &frames[static_cast<size_t>(i - split - 1)])) return 2;
    }
    for (int s = first; s < split; ++s) {
        front::RgbImage shot;
        if (!ReadPicture(argv[s], &shot)) return 2;
        const char* found = nullptr;
        for (size_t f = 0; f < frames.size() && !found; ++f) {
            if (Differences(shot, frames[f], sixel, 0, kWidth, 1) == 0) found = argv[split + 1 + f];
        }
        if (found) {
            std::printf("%s %s\n", argv[s], found);
            continue;
        }
        long fewest = -1;
        for (const front::RgbImage& frame : frames) {
            const long differ = Differences(shot, frame, sixel, 0, kWidth, fewest);
            if (fewest < 0 || differ < fewest) fewest = differ;
        }
        std::printf("%s none %ld\n", argv[s], fewest);
    }
    return 0;
}

// The scan lines of the picture in which two frames differ, but for colour 6's pulse.
int Lines(const front::RgbImage& a, const front::RgbImage& b) {
    int lines = 0;
    for (int y = 0; y < kHeight; ++y) {
        lines += Differences(a, b, false, y, kWidth, 1, y + 1) != 0;
    }
    std::printf("%d\n", lines);
    return 0;
}

constexpr int kTextLines = kHeight - 16;

// How many pixels further left (or scan lines higher) SHOT shows REF's text area, the first
// 384 scan lines: the least shift at which the overlap agrees, or "none".
int Shift(const front::RgbImage& ref, const front::RgbImage& shot, bool vertical) {
    const int most = vertical ? kTextLines : kWidth - 90;  // ten cells left to compare
    for (int shift = 0; shift < most; ++shift) {
        bool same = true;
        for (int y = 0; y + (vertical ? shift : 0) < kTextLines && same; ++y) {
            const int dx = vertical ? 0 : shift, dy = vertical ? shift : 0;
            same =
                std::memcmp(At(ref, kBorder + dx, kBorder + y + dy), At(shot, kBorder, kBorder + y),
                            static_cast<size_t>(kWidth - dx) * 3) == 0;
        }
        if (same) {
            std::printf("%d\n", shift);
            return 0;
        }
    }
    std::puts("none");
    return 0;
}

// Whether the status line's left part (its first 20 cells, the file's name, which no scroll
// changes) is where REF has it, but for colour 6's pulse.
int Status(const front::RgbImage& ref, const front::RgbImage& shot, bool sixel) {
    std::puts(Differences(shot, ref, sixel, kTextLines, 180) == 0 ? "same" : "differs");
    return 0;
}

int Count(const front::RgbImage& shot, const char* colour) {
    int r = 0, g = 0, b = 0;
    if (std::sscanf(colour, "%d,%d,%d", &r, &g, &b) != 3) return 2;
    long n = 0;
    for (size_t i = 0; i < shot.rgb.size(); i += 3) {
        n += shot.rgb[i] == r && shot.rgb[i + 1] == g && shot.rgb[i + 2] == b;
    }
    std::printf("%ld\n", n);
    return 0;
}

// The first pixel of the colour, rows from the top; false when there is none.
bool FirstOf(const front::RgbImage& image, int r, int g, int b, int* x, int* y) {
    for (int j = 0; j < image.height; ++j) {
        for (int i = 0; i < image.width; ++i) {
            const uint8_t* p = At(image, i, j);
            if (p[0] != r || p[1] != g || p[2] != b) continue;
            *x = i;
            *y = j;
            return true;
        }
    }
    return false;
}

int Place(const front::RgbImage& shot, const front::RgbImage& frame, int scale, const char* colour,
          bool sixel) {
    int r = 0, g = 0, b = 0, sx = 0, sy = 0, fx = 0, fy = 0;
    if (scale < 1 || std::sscanf(colour, "%d,%d,%d", &r, &g, &b) != 3) return 2;
    const auto shown = [sixel](int c) {
        return sixel ? static_cast<int>(ThroughPercent(static_cast<uint8_t>(c))) : c;
    };
    if (!FirstOf(frame, r, g, b, &fx, &fy) ||
        !FirstOf(shot, shown(r), shown(g), shown(b), &sx, &sy)) {
        std::printf("none\n");
        return 1;
    }
    std::printf("%d %d\n", sx - (fx - kBorder) * scale, sy - (fy - kBorder) * scale);
    return 0;
}

int Copper(const front::RgbImage& frame) {
    int longest = 0, run = 0;
    uint32_t previous = ~0u;
    for (int y = kBorder; y < kBorder + kHeight; ++y) {
        std::map<uint32_t, int> seen;
        for (int x = kBorder; x < kBorder + kWidth; ++x) {
            const uint8_t* p = At(frame, x, y);
            ++seen[uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2]];
        }
        uint32_t common = 0;
        int most = 0;
        for (const auto& [colour, count] : seen) {
            if (count > most) most = count, common = colour;
        }
        const bool grey =
            (common >> 16) == ((common >> 8) & 0xFF) && (common >> 16) == (common & 0xFF);
        run = grey && common != previous ? run + 1 : 0;
        if (run > longest) longest = run;
        previous = common;
    }
    std::printf("%d\n", longest);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    front::RgbImage image;
    int rc = 2;
    if (what == "png" && argc == 4 && ReadXwd(argv[2], &image)) {
        rc = Write(argv[3], image) ? 0 : 2;
    } else if (what == "extract" && argc == 7 && ReadXwd(argv[2], &image)) {
        rc = Extract(image, std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), argv[6]);
    } else if (what == "find") {
        rc = Find(argc, argv);
    } else if (what == "count" && argc == 4 && ReadXwd(argv[2], &image)) {
        rc = Count(image, argv[3]);
    } else if (what == "place" && argc >= 6) {
        const bool sixel = std::strcmp(argv[2], "--sixel") == 0;
        front::RgbImage frame;
        if (argc == 6 + sixel && ReadXwd(argv[2 + sixel], &image) &&
            ReadPicture(argv[3 + sixel], &frame)) {
            rc = Place(image, frame, std::atoi(argv[4 + sixel]), argv[5 + sixel], sixel);
        }
    } else if (what == "copper" && argc == 3 && ReadPicture(argv[2], &image)) {
        rc = Copper(image);
    } else if ((what == "lines" || what == "hshift" || what == "vshift" || what == "status") &&
               argc >= 4) {
        const bool sixel = what == "status" && std::strcmp(argv[2], "--sixel") == 0;
        front::RgbImage other;
        if (argc == 4 + sixel && ReadPicture(argv[2 + sixel], &image) &&
            ReadPicture(argv[3 + sixel], &other)) {
            if (what == "lines") rc = Lines(image, other);
            if (what == "hshift" || what == "vshift") rc = Shift(image, other, what == "vshift");
            if (what == "status") rc = Status(image, other, sixel);
        }
    }
    if (rc == 2 && argc >= 1) {
        std::fprintf(
            stderr,
            "usage: terminal_shot png SHOT OUT | extract SHOT X Y SCALE OUT | find "
            "[--sixel|--percent] SHOT... -- FRAME... | count SHOT R,G,B | place [--sixel] SHOT "
            "FRAME SCALE R,G,B "
            "| copper SHOT | lines A B "
            "| hshift|vshift|status REF SHOT\n");
    }
    return rc;
}
