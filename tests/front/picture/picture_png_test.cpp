// The picture as a PNG, read back by libpng and held pixel for pixel against the canvas painted
// from the frame: at whole scales, scaled down, in a palette and in true colour.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

#include "front/picture/layout.h"
#include "front/picture/png.h"
#include "support/png_pixels.h"

namespace {

constexpr int W = pc::kFrameWidth, H = pc::kFrameHeight;

// Text-like rows in a given number of colours: runs of one to five pixels, rows of one colour
// three at a time, every row unlike the one above.
pc::Frame TextFrame(int colours) {
    pc::Frame f;
    f.border = {0, 0, 170};
    f.pixels.resize(static_cast<size_t>(W) * H);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const int k = y / 3 % 4 == 0 ? 0 : (x / (1 + y % 5) + y / 16 * 7) % colours;
            f.pixels[static_cast<size_t>(y) * W + x] = {static_cast<uint8_t>(k % 256),
                                                        static_cast<uint8_t>(k / 256 * 100 + 7),
                                                        static_cast<uint8_t>(255 - k % 256)};
        }
    }
    return f;
}

// The chunks' CRC against zlib's, for every length up to a few steps of eight bytes and from
// every alignment, and for a long run.
TEST(PicturePng, ChunkCrcIsZlibs) {
    std::vector<uint8_t> bytes(70000);
    uint32_t x = 12345;
    for (uint8_t& b : bytes) b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 23);
    for (size_t from = 0; from < 8; ++from)
        for (size_t n = 0; n <= 40; ++n)
            EXPECT_EQ(front::PngCrc32(bytes.data() + from, n),
                      crc32(0, bytes.data() + from, static_cast<uInt>(n)))
                << from << " " << n;
    EXPECT_EQ(front::PngCrc32(bytes.data(), bytes.size()),
              crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
    EXPECT_EQ(front::PngCrc32(reinterpret_cast<const uint8_t*>("IEND"), 4), 0xAE426082u);
}

TEST(PicturePng, ShowsEveryPixelOfTheCanvas) {
    struct Case {
        const char* name;
        int pixelwidth, pixelheight, colours;
        bool palette;
        bool border = false;        // the canvas takes in the border left of and above the picture
        int fromrow = 0, rows = 0;  // a band of the picture's rows (0: all)
    };
    const Case cases[] = {
        {"scale 1", 720, 400, 16, true},
        {"scale 2", 1500, 850, 16, true},
        {"scale 3 with its border", 2200, 1300, 7, true, true},
        {"scaled down", 500, 300, 16, true},
        {"a band of rows", 1440, 800, 16, true, false, 301, 77},
        {"256 colours, a palette still", 1440, 800, 256, true},
        {"more colours than a palette holds", 1440, 800, 400, false},
        // At scale 16 a row in true colour is more bytes than a copy reaches back: written again.
        {"rows too long to copy", 11520, 6400, 400, false, false, 3 * 16, 3 * 16},
    };
    front::PicturePng encoder;
    for (const Case& c : cases) {
        const pc::Frame frame = TextFrame(c.colours);
        const front::PictureLayout l = front::LayOutPicture(c.pixelwidth, c.pixelheight,
                                                            c.pixelwidth / 10, c.pixelheight / 20);
        const int rows = c.rows ? c.rows : l.height;
        const front::PictureCanvas canvas =
            c.border ? front::CanvasFor(l, 0, 0, l.left + l.width, l.top + l.height)
                     : front::CanvasFor(l, l.left, l.top + c.fromrow, l.width, rows);
        std::vector<uint8_t> expected, png;
        front::PaintCanvas(canvas, frame, &expected);
        front::AppendPicturePng(&encoder, canvas, frame, &png);
        const PngPixels d = ReadPngPixels(png.data(), png.size());
        ASSERT_TRUE(d.ok) << c.name;
        EXPECT_EQ(d.width, canvas.width) << c.name;
        EXPECT_EQ(d.height, canvas.height) << c.name;
        EXPECT_EQ(d.palette, c.palette) << c.name;
        EXPECT_TRUE(d.rgb == expected) << c.name;
    }
}

TEST(PicturePng, AFrameWithoutPixelsIsItsBorder) {
    pc::Frame frame;
    frame.border = {170, 0, 170};
    const front::PictureLayout l = front::LayOutPicture(1440, 800, 144, 40);
    const front::PictureCanvas canvas = front::CanvasFor(l, 0, 0, l.width, l.height);
    front::PicturePng encoder;
    std::vector<uint8_t> png;
    front::AppendPicturePng(&encoder, canvas, frame, &png);
    const PngPixels d = ReadPngPixels(png.data(), png.size());
    ASSERT_TRUE(d.ok);
    std::vector<uint8_t> expected;
    for (int i = 0; i < 1440 * 800; ++i) expected.insert(expected.end(), {170, 0, 170});
    EXPECT_TRUE(d.rgb == expected);
    EXPECT_LT(png.size(), 800u * 10) << "one colour, its rows copies of the first";
}

}  // namespace
