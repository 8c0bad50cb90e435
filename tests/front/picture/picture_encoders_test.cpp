// The picture encoders: where the picture goes on the terminal, its pixels at every scale, and
// what the sixel and kitty encodings carry, decoded again here and held against the frame.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "front/picture/kitty.h"
#include "front/picture/layout.h"
#include "front/picture/sixel.h"
#include "support/picture_decoding.h"
#include "support/png_pixels.h"

namespace {

using namespace picturetest;

TEST(PictureLayout, LargestWholeScaleCentred) {
    const struct {
        int pw, ph, cols, rows;
        int scale, width, height, left, top;
    } cases[] = {
        {720, 400, 80, 25, 1, 720, 400, 0, 0},
        {1440, 800, 144, 40, 2, 1440, 800, 0, 0},
        {1439, 800, 143, 40, 1, 720, 400, 359, 200},  // one pixel short of scale 2
        {1500, 1300, 150, 65, 2, 1440, 800, 30, 250},
        {2900, 1210, 290, 55, 3, 2160, 1200, 370, 5},
        // Smaller than the picture: scaled down to fit, each way on its own.
        {600, 400, 60, 20, 0, 600, 400, 0, 0},
        {720, 200, 72, 10, 0, 720, 200, 0, 0},
        {700, 500, 70, 25, 0, 700, 400, 0, 50},
    };
    for (const auto& c : cases) {
        const front::PictureLayout l = front::LayOutPicture(c.pw, c.ph, c.cols, c.rows);
        EXPECT_EQ(l.scale, c.scale) << c.pw << "x" << c.ph;
        EXPECT_EQ(l.width, c.width) << c.pw << "x" << c.ph;
        EXPECT_EQ(l.height, c.height) << c.pw << "x" << c.ph;
        EXPECT_EQ(l.left, c.left) << c.pw << "x" << c.ph;
        EXPECT_EQ(l.top, c.top) << c.pw << "x" << c.ph;
        EXPECT_EQ(l.cellwidth, c.pw / c.cols);
    }
    // A limit (a terminal's largest sixel picture) holds the picture's size; it is centred
    // across the whole width all the same, and in the height the limit allows.
    const front::PictureLayout limited = front::LayOutPicture(1600, 900, 160, 45, 1000, 1000);
    EXPECT_EQ(limited.scale, 1);
    EXPECT_EQ(limited.left, 440);
    EXPECT_EQ(limited.top, 250);
}

TEST(PictureCanvas, EveryVgaPixelIsAnExactBlockWithTheBorderAround) {
    const pc::Frame frame = PatternFrame();
    for (int scale : {1, 2, 3}) {
        const front::PictureLayout l = front::LayOutPicture(W * scale + 20, H * scale + 12, 10, 10);
        ASSERT_EQ(l.scale, scale);
        // The whole text area, to see the border on every side.
        const front::PictureCanvas canvas =
            front::CanvasFor(l, 0, 0, W * scale + 20, H * scale + 12);
        std::vector<uint8_t> rgb;
        front::PaintCanvas(canvas, frame, &rgb);
        int wrong = 0;
        for (int y = 0; y < canvas.height; ++y) {
            for (int x = 0; x < canvas.width; ++x) {
                const uint8_t* p = &rgb[(static_cast<size_t>(y) * canvas.width + x) * 3];
                const int fx = x - l.left, fy = y - l.top;
                const bool inside = fx >= 0 && fy >= 0 && fx < l.width && fy < l.height;
                const pc::Rgb want =
                    inside ? FramePixel(frame, fx / scale, fy / scale) : frame.border;
                wrong += !(pc::Rgb{p[0], p[1], p[2]} == want);
            }
        }
        EXPECT_EQ(wrong, 0) << "scale " << scale;
    }
}

// Scaled down, what goes first is what is blank in nearly every character: the ninth dot column
// of each cell, then its last, first and second scan lines; past them the rest evenly, never
// two side by side.
TEST(PictureCanvas, ScaledDownLeavesOutTheBlankLinesFirstThenTheRestEvenly) {
    const auto shown = [](const front::PictureCanvas& c) {
        std::vector<int> columns;
        for (const auto& run : c.columns) {
            for (int k = 0; k < run.count; ++k) columns.push_back(run.source);
        }
        return columns;
    };
    const struct {
        int width, height;
        int ninths;     // ninth dot columns left (of 80)
        int lines[16];  // scan lines left of each of the 16 of a cell row (of 25)
    } cases[] = {
        {720, 400, 80, {25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25}},
        {680, 390, 40, {25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 15}},
        {640, 350, 0, {0, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 0}},
        {600, 325, 0, {0, 0, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const front::PictureLayout l =
            front::LayOutPicture(c.width, c.height, c.width / 8, c.height / 16);
        ASSERT_EQ(l.scale, c.width == W ? 1 : 0);
        ASSERT_EQ(l.width, c.width);
        ASSERT_EQ(l.height, c.height);
        const front::PictureCanvas canvas = front::CanvasFor(l, l.left, l.top, l.width, l.height);
        const std::vector<int> columns = shown(canvas);
        ASSERT_EQ(columns.size(), static_cast<size_t>(c.width));
        int ninths = 0;
        for (size_t i = 0; i < columns.size(); ++i) {
            ninths += columns[i] % 9 == 8;
            if (i > 0) {
                EXPECT_GT(columns[i], columns[i - 1]) << "each column once, in order";
            }
        }
        EXPECT_EQ(ninths, c.ninths);
        int lines[16] = {};
        for (size_t j = 0; j < canvas.rowsource.size(); ++j) {
            ++lines[canvas.rowsource[j] % 16];
            if (j > 0) {
                EXPECT_GT(canvas.rowsource[j], canvas.rowsource[j - 1]);
            }
        }
        for (int k = 0; k < 16; ++k) EXPECT_EQ(lines[k], c.lines[k]) << "scan line " << k;
    }
    // Below 640 columns the eight that are left of each cell lose the rest evenly: two that
    // go are never side by side.
    const front::PictureLayout l = front::LayOutPicture(480, 300, 48, 15);
    const std::vector<int> columns = shown(front::CanvasFor(l, l.left, l.top, l.width, l.height));
    ASSERT_EQ(columns.size(), 480u);
    for (size_t i = 1; i < columns.size(); ++i) {
        const int a = columns[i - 1] - columns[i - 1] / 9, b = columns[i] - columns[i] / 9;
        EXPECT_TRUE(b - a == 1 || b - a == 2) << "column " << i;
    }
}

// ---- Sixel ----------------------------------------------------------------------------------

TEST(SixelPicture, CarriesEveryPixelInItsOwnColour) {
    const pc::Frame frame = PatternFrame(7);
    for (int scale : {1, 2}) {
        const front::PictureLayout l = front::LayOutPicture(W * scale + 8, H * scale + 9, 8, 9);
        const front::PictureCanvas canvas =
            front::CanvasFor(l, 0, 0, l.left + l.width, l.top + l.height);
        front::SixelEncoder encoder;
        std::string out;
        front::SixelPicture(&encoder, canvas, frame, &out);
        const SixelImage img = DecodeSixel(out);
        ASSERT_EQ(img.width, canvas.width);
        ASSERT_EQ(img.height, canvas.height);
        EXPECT_EQ(img.colours.size(), 8u) << "seven colours and the border";
        int wrong = 0;
        for (int y = 0; y < img.height; ++y) {
            for (int x = 0; x < img.width; ++x) {
                const int r = img.reg[static_cast<size_t>(y) * img.width + x];
                const int fx = x - l.left, fy = y - l.top;
                const pc::Rgb want =
                    fx >= 0 && fy >= 0 ? FramePixel(frame, fx / scale, fy / scale) : frame.border;
                wrong += r < 0 || img.colours.at(r) != Percent(want);
            }
        }
        EXPECT_EQ(wrong, 0) << "scale " << scale;
    }
}

TEST(SixelPicture, MoreColoursThanRegistersKeepTheCommonestAndMapTheRestToTheNearest) {
    // A copper bar: a grey per scan line over black, with some cyan text.
    pc::Frame frame;
    frame.pixels.assign(static_cast<size_t>(W) * H, pc::Rgb{0, 0, 0});
    for (int y = 100; y < 164; ++y) {
        for (int x = 0; x < W; ++x) {
            const uint8_t g = static_cast<uint8_t>((y - 100) * 4);
            frame.pixels[static_cast<size_t>(y) * W + x] =
                x % 9 < 3 ? pc::Rgb{0, 170, 170} : pc::Rgb{g, g, g};
        }
    }
    const front::PictureLayout l = front::LayOutPicture(W, H, 80, 25);
    const front::PictureCanvas canvas = front::CanvasFor(l, 0, 0, W, H);
    front::SixelEncoder encoder;
    encoder.registers = 16;
    std::string out;
    front::SixelPicture(&encoder, canvas, frame, &out);
    const SixelImage img = DecodeSixel(out);
    EXPECT_EQ(img.colours.size(), 16u);
    for (int y = 0; y < H; ++y) {
        const int x = 4;  // grey, or black outside the bar
        const pc::Rgb want = FramePixel(frame, x, y);
        const std::array<int, 3> got = img.colours.at(img.reg[static_cast<size_t>(y) * W + x]);
        const std::array<int, 3> pw = Percent(want);
        EXPECT_LE(std::abs(got[0] - pw[0]), 8) << "scan line " << y;
        EXPECT_TRUE(got[0] == got[1] && got[1] == got[2]) << "a grey stays grey, line " << y;
    }
    // The text's colour and black, shown by the most pixels, keep their own registers.
    EXPECT_EQ(img.colours.at(img.reg[static_cast<size_t>(120) * W]), Percent({0, 170, 170}));
    EXPECT_EQ(img.colours.at(img.reg[0]), Percent({0, 0, 0}));
}

// ---- Kitty ----------------------------------------------------------------------------------

TEST(KittyPicture, Base64) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"/vexo-1", "L3ZleG8tMQ=="}};
    for (const auto& [plain, coded] : cases) EXPECT_EQ(front::Base64(plain), coded);
}

class KittyPictures : public testing::Test {
protected:
    void SetUp() override {
        layout = front::LayOutPicture(1500, 850, 150, 50);  // scale 2 at 30, 25: cells 10 × 17
        canvas = front::CanvasFor(layout, layout.left, layout.top, layout.width, layout.height);
        front::PaintCanvas(canvas, frame, &expected);
    }
    void TearDown() override { front::FreeKittyEncoder(&encoder); }
    void ExpectPlacement(const KittyCommand& c) {
        EXPECT_EQ(c.keys.at("a"), "T");
        EXPECT_EQ(c.keys.at("i"), "1");
        EXPECT_EQ(c.keys.at("p"), "1");
        EXPECT_EQ(c.keys.at("f"), "100");  // a PNG
        EXPECT_EQ(c.keys.at("X"), "0");    // 30 is cell 3's left edge
        EXPECT_EQ(c.keys.at("Y"), "8");    // 25 is 8 rows into cell row 1
        EXPECT_EQ(c.keys.at("q"), "2");
        EXPECT_EQ(c.keys.at("C"), "1");
    }
    pc::Frame frame = PatternFrame();
    front::PictureLayout layout;
    front::PictureCanvas canvas;
    std::vector<uint8_t> expected;
    front::KittyEncoder encoder;
};

TEST_F(KittyPictures, SentAlongInChunks) {
    std::string out;
    ASSERT_TRUE(front::KittyPicture(&encoder, layout, canvas, frame, &out));
    EXPECT_NE(out.find("\x1b[2;4H"), std::string::npos) << "to the picture's cell";
    const auto commands = KittyCommands(out);
    ASSERT_GE(commands.size(), 2u);
    ExpectPlacement(commands[0]);
    std::string data;
    for (size_t i = 0; i < commands.size(); ++i) {
        EXPECT_LE(commands[i].payload.size(), 4096u);
        EXPECT_EQ(commands[i].keys.at("m"), i + 1 < commands.size() ? "1" : "0");
        data += commands[i].payload;
    }
    const std::string png = Unbase64(data);
    const PngPixels shown = ReadPngPixels(png.data(), png.size());
    ASSERT_TRUE(shown.ok);
    EXPECT_EQ(shown.width, 1440);
    EXPECT_EQ(shown.height, 800);
    EXPECT_TRUE(shown.rgb == expected);
}

// The rows from one on, written into the picture shown: every chunk says so, as kitty takes a
// chunk without the edit's keys for the start of a new frame.
TEST_F(KittyPictures, AnEditSentAlongCarriesItsKeysInEveryChunk) {
    const int from = 100;
    const front::PictureCanvas band = front::CanvasFor(layout, layout.left, layout.top + from,
                                                       layout.width, layout.height - from);
    std::string out;
    ASSERT_TRUE(
        front::KittyPicture(&encoder, layout, band, frame, &out, front::KittyEdit{0, from}));
    const auto commands = KittyCommands(out);
    ASSERT_GE(commands.size(), 2u);
    std::string data;
    for (size_t i = 0; i < commands.size(); ++i) {
        const auto& keys = commands[i].keys;
        const auto key = [&](const char* name) {
            const auto it = keys.find(name);
            return it == keys.end() ? std::string("(none)") : it->second;
        };
        EXPECT_EQ(key("a"), "f") << "chunk " << i;
        EXPECT_EQ(key("r"), "1") << "chunk " << i;
        EXPECT_EQ(key("i"), "1") << "chunk " << i;
        EXPECT_EQ(key("y"), std::to_string(from)) << "chunk " << i;
        EXPECT_EQ(key("m"), i + 1 < commands.size() ? "1" : "0");
        data += commands[i].payload;
    }
    const std::string png = Unbase64(data);
    const PngPixels shown = ReadPngPixels(png.data(), png.size());
    ASSERT_TRUE(shown.ok);
    EXPECT_EQ(shown.height, layout.height - from);
    EXPECT_TRUE(std::equal(shown.rgb.begin(), shown.rgb.end(),
                           expected.begin() + static_cast<long>(from) * layout.width * 3))
        << "the rows from 100 on";
}

TEST_F(KittyPictures, LocallyThroughSharedMemory) {
    encoder.medium = front::KittyMedium::SharedMemory;
    std::string out;
    ASSERT_TRUE(front::KittyPicture(&encoder, layout, canvas, frame, &out));
    const auto commands = KittyCommands(out);
    ASSERT_EQ(commands.size(), 1u);
    ExpectPlacement(commands[0]);
    EXPECT_EQ(commands[0].keys.at("t"), "s");
    const std::string name = Unbase64(commands[0].payload);
    // The terminal's part: open, read as many bytes as it is told, remove.
    const int fd = shm_open(name.c_str(), O_RDONLY, 0);
    ASSERT_GE(fd, 0) << name;
    std::vector<uint8_t> png(std::stoul(commands[0].keys.at("S")) + 1);
    EXPECT_EQ(read(fd, png.data(), png.size()), static_cast<ssize_t>(png.size() - 1));
    close(fd);
    const PngPixels shown = ReadPngPixels(png.data(), png.size() - 1);
    ASSERT_TRUE(shown.ok);
    EXPECT_TRUE(shown.rgb == expected);
    // A frame the terminal never read is removed when its slot comes round, or at the end.
    for (int i = 0; i < front::KittyEncoder::kSlots; ++i) {
        out.clear();
        front::KittyPicture(&encoder, layout, canvas, frame, &out);
    }
    EXPECT_LT(shm_open(name.c_str(), O_RDONLY, 0), 0);
    const std::string last = Unbase64(KittyCommands(out)[0].payload);
    front::RemoveKittyObjects(&encoder);
    EXPECT_LT(shm_open(last.c_str(), O_RDONLY, 0), 0);
}

// Shared-memory objects: made new under names nobody could have taken first, never writing
// into one that was there, a bounded number in flight, none left at the end.
TEST_F(KittyPictures, SharedObjectsAreNewUnforeseeableAndFewAtATime) {
    const std::string mine = "/vexo-" + std::to_string(getpid()) + "-";
    // Objects someone else made, under names made of this process's number.
    std::vector<std::string> premade;
    for (int i = 0; i < 3 * front::KittyEncoder::kSlots; ++i) {
        premade.push_back(mine + std::to_string(i));
    }
    for (const std::string& name : premade) {
        const int fd = shm_open(name.c_str(), O_RDWR | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, "theirs", 6), 6);
        close(fd);
    }
    const auto ours = [&mine] {
        std::vector<std::string> found;
        DIR* dir = opendir("/dev/shm");
        while (dirent* entry = dir ? readdir(dir) : nullptr) {
            const std::string name = std::string("/") + entry->d_name;
            if (name.rfind(mine, 0) == 0 && name.size() == mine.size() + 16) found.push_back(name);
        }
        if (dir) closedir(dir);
        return found;
    };
    encoder.medium = front::KittyMedium::SharedMemory;
    std::set<std::string> names;
    size_t most = 0;
    for (int i = 0; i < 3 * front::KittyEncoder::kSlots; ++i) {
        std::string out;
        ASSERT_TRUE(front::KittyPicture(&encoder, layout, canvas, frame, &out));
        const std::string name = Unbase64(KittyCommands(out).at(0).payload);
        EXPECT_EQ(name.rfind(mine, 0), 0u) << name;
        EXPECT_EQ(name.find_first_not_of("0123456789abcdef", mine.size()), std::string::npos)
            << name;
        EXPECT_EQ(name.size(), mine.size() + 16) << name;
        names.insert(name);
        most = std::max(most, ours().size());
    }
    EXPECT_EQ(names.size(), static_cast<size_t>(3 * front::KittyEncoder::kSlots))
        << "each picture in an object of its own";
    EXPECT_LE(most, static_cast<size_t>(front::KittyEncoder::kSlots)) << "objects at a time";
    front::RemoveKittyObjects(&encoder);
    EXPECT_TRUE(ours().empty());
    for (const std::string& name : premade) {
        const int fd = shm_open(name.c_str(), O_RDONLY, 0);
        ASSERT_GE(fd, 0) << name << " is left alone";
        char bytes[16] = {};
        EXPECT_EQ(read(fd, bytes, sizeof bytes), 6) << name;
        EXPECT_STREQ(bytes, "theirs") << name;
        close(fd);
        shm_unlink(name.c_str());
    }
}

}  // namespace
