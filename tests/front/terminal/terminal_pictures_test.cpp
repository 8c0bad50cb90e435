// Picture mode's output on the terminal: only the rows that changed go out, a sixel terminal's
// colour registers, the cells around the picture in the border colour.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "front/picture/kitty.h"
#include "front/picture/layout.h"
#include "front/picture/sixel.h"
#include "front/terminal/pictures.h"
#include "support/picture_decoding.h"
#include "support/png_pixels.h"

namespace {

using namespace picturetest;

// A picture mode's output for two frames, the second differing from the first in a few rows:
// the second sends only those, and what the terminal then shows is the second frame.
TEST(TerminalPictures, OnlyTheRowsThatChangedGoOut) {
    pc::Frame first = PatternFrame(), second = first;
    for (int y = 390; y < 396; ++y) {
        for (int x = 0; x < W; ++x) second.pixels[static_cast<size_t>(y) * W + x] = {255, 255, 85};
    }
    front::TerminalAnswers answers;
    front::TerminalPictures p;
    front::SetUpPictures(&p, front::PictureProtocol::Sixel, answers);
    ASSERT_TRUE(front::LayOutPictures(&p, 732, 429, 122, 33, answers));
    std::string full, update, none;
    ASSERT_TRUE(front::AppendPicture(&p, first, &full));
    ASSERT_TRUE(front::AppendPicture(&p, second, &update));
    EXPECT_FALSE(front::AppendPicture(&p, second, &none)) << "nothing changed";
    EXPECT_TRUE(none.empty());
    EXPECT_LT(update.size() * 10, full.size()) << "a few rows cost a few rows";
    EXPECT_EQ(update.find("\x1b[2J"), std::string::npos) << "the cells stay as they are";
    const SixelImage shown = DecodeSixel(update.substr(update.find("\x1bP")),
                                         DecodeSixel(full.substr(full.find("\x1bP"))));
    const front::PictureLayout& l = p.layout;
    int wrong = 0;
    for (int y = l.top; y < l.top + H; ++y) {
        for (int x = l.left; x < l.left + W; ++x) {
            const std::array<int, 3> want = Percent(FramePixel(second, x - l.left, y - l.top));
            wrong += shown.rgb[static_cast<size_t>(y) * shown.width + x] !=
                     (want[0] << 16 | want[1] << 8 | want[2]);
        }
    }
    EXPECT_EQ(wrong, 0) << "the terminal shows the second frame";

    // Kitty: the changed rows written into the picture shown, from the first changed row.
    front::TerminalPictures k;
    front::SetUpPictures(&k, front::PictureProtocol::Kitty, answers);
    ASSERT_TRUE(front::LayOutPictures(&k, 1500, 850, 150, 50, answers));
    full.clear();
    update.clear();
    ASSERT_TRUE(front::AppendPicture(&k, first, &full));
    ASSERT_TRUE(front::AppendPicture(&k, second, &update));
    const auto commands = KittyCommands(update);
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands[0].keys.at("a"), "f");
    EXPECT_EQ(commands[0].keys.at("r"), "1");
    const int s = k.layout.scale;
    EXPECT_EQ(commands[0].keys.at("y"), std::to_string(390 * s));
    std::string data;
    for (const auto& c : commands) data += c.payload;
    const std::string png = Unbase64(data);
    const PngPixels band = ReadPngPixels(png.data(), png.size());
    ASSERT_TRUE(band.ok);
    EXPECT_EQ(band.width, W * s);
    ASSERT_EQ(band.height, 6 * s) << "the rows that changed";
    wrong = 0;
    for (int y = 0; y < band.height; ++y) {
        for (int x = 0; x < band.width; ++x) {
            const pc::Rgb want = FramePixel(second, x / s, 390 + y / s);
            const uint8_t* got = &band.rgb[(static_cast<size_t>(y) * band.width + x) * 3];
            wrong += got[0] != want.r || got[1] != want.g || got[2] != want.b;
        }
    }
    EXPECT_EQ(wrong, 0) << "the band shows the second frame's rows";
    front::FreePictures(&k);
}

// Kitty is sent only the rectangle that changed: the pulse of colour 6 changes the pixels of
// one letter of the status line, and a letter's cell alone goes out, written into the picture
// at its place; what kitty then shows is the second frame.
TEST(TerminalPictures, KittyIsSentOnlyTheRectangleThatChanged) {
    pc::Frame first = PatternFrame(), second = first;
    const int x0 = 9 * 3 + 2, x1 = 9 * 4 - 1, y0 = 386, y1 = 398;  // within one cell
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) second.pixels[static_cast<size_t>(y) * W + x] = {255, 255, 9};
    }
    front::TerminalAnswers answers;
    front::TerminalPictures k;
    front::SetUpPictures(&k, front::PictureProtocol::Kitty, answers);
    ASSERT_TRUE(front::LayOutPictures(&k, 1500, 850, 150, 50, answers));
    std::string full, update;
    ASSERT_TRUE(front::AppendPicture(&k, first, &full));
    ASSERT_TRUE(front::AppendPicture(&k, second, &update));
    const auto commands = KittyCommands(update);
    ASSERT_FALSE(commands.empty());
    const int s = k.layout.scale;
    ASSERT_EQ(s, 2);
    EXPECT_EQ(commands[0].keys.at("a"), "f");
    EXPECT_EQ(commands[0].keys.at("x"), std::to_string(x0 * s));
    EXPECT_EQ(commands[0].keys.at("y"), std::to_string(y0 * s));
    std::string data;
    for (const auto& c : commands) data += c.payload;
    const std::string png = Unbase64(data);
    const PngPixels part = ReadPngPixels(png.data(), png.size());
    ASSERT_TRUE(part.ok);
    EXPECT_EQ(part.width, (x1 - x0) * s);
    EXPECT_EQ(part.height, (y1 - y0) * s);
    int wrong = 0;
    for (int y = 0; y < part.height; ++y) {
        for (int x = 0; x < part.width; ++x) {
            const pc::Rgb want = FramePixel(second, x0 + x / s, y0 + y / s);
            const uint8_t* got = &part.rgb[(static_cast<size_t>(y) * part.width + x) * 3];
            wrong += got[0] != want.r || got[1] != want.g || got[2] != want.b;
        }
    }
    EXPECT_EQ(wrong, 0) << "the rectangle shows the second frame's pixels";
    front::FreePictures(&k);
}

// A sixel picture is centred across the whole window: where one drawn from the screen's corner
// would be wider than the terminal allows (xterm's 1000 pixels), it is drawn from the cursor,
// in the cell column where the picture begins, the cursor left beside it; elsewhere from the
// corner, as before.
TEST(TerminalPictures, ASixelPictureIsCentredInAWindowWiderThanTheTerminalAllows) {
    const pc::Frame frame = PatternFrame();
    front::TerminalAnswers answers;
    answers.sixelwidth = answers.sixelheight = 1000;
    front::TerminalPictures p;
    front::SetUpPictures(&p, front::PictureProtocol::Sixel, answers);
    ASSERT_TRUE(front::LayOutPictures(&p, 1560, 520, 260, 40, answers));  // cells of 6 x 13
    const front::PictureLayout& l = p.layout;
    EXPECT_EQ(l.left, 420);
    std::string out;
    ASSERT_TRUE(front::AppendPicture(&p, frame, &out));
    const size_t image = out.find("\x1bP");
    ASSERT_NE(image, std::string::npos);
    EXPECT_NE(out.substr(0, image).find("\x1b[?80l\x1b[?8452h\x1b[1;71H"), std::string::npos)
        << "sixel scrolling mode, the cursor in column 71 (pixel 420)";
    const SixelImage shown = DecodeSixel(out.substr(image));
    ASSERT_LE(shown.width, 1000);
    ASSERT_GE(shown.height, l.top + H);
    int wrong = 0;
    for (int y = l.top; y < l.top + H; ++y) {
        for (int x = 0; x < W; ++x) {
            const std::array<int, 3> want = Percent(FramePixel(frame, x, y - l.top));
            wrong += shown.rgb[static_cast<size_t>(y) * shown.width + x] !=
                     (want[0] << 16 | want[1] << 8 | want[2]);
        }
    }
    EXPECT_EQ(wrong, 0) << "the picture from the cursor's cell";
    // Back in a window the terminal's limit covers: from the corner again.
    ASSERT_TRUE(front::LayOutPictures(&p, 732, 429, 122, 33, answers));
    out.clear();
    ASSERT_TRUE(front::AppendPicture(&p, frame, &out));
    EXPECT_NE(out.find("\x1b[?8452l\x1b[?80h\x1b[H\x1bP"), std::string::npos);
    out.clear();
    pc::Frame next = frame;
    next.pixels[0] = {255, 255, 255};
    ASSERT_TRUE(front::AppendPicture(&p, next, &out));
    EXPECT_EQ(out.find("8452"), std::string::npos);
    EXPECT_NE(out.find("\x1b[H\x1bP"), std::string::npos);
}

// Terminals that show a picture right only when it comes whole (mlterm erases what a sixel band
// does not cover, Konsole ignores kitty's edits): a frame that changed in a few rows goes whole,
// and shows the second frame on its own; one that did not change still sends nothing.
TEST(TerminalPictures, TerminalsThatKeepNoPartGetWholePictures) {
    pc::Frame first = PatternFrame(), second = first;
    for (int y = 390; y < 396; ++y) {
        for (int x = 0; x < W; ++x) second.pixels[static_cast<size_t>(y) * W + x] = {255, 255, 85};
    }
    front::TerminalAnswers mlterm;
    mlterm.secondary = {24, 279, 0};
    front::TerminalPictures p;
    front::SetUpPictures(&p, front::PictureProtocol::Sixel, mlterm);
    ASSERT_TRUE(front::LayOutPictures(&p, 732, 429, 122, 33, mlterm));
    std::string full, update, none;
    ASSERT_TRUE(front::AppendPicture(&p, first, &full));
    ASSERT_TRUE(front::AppendPicture(&p, second, &update));
    EXPECT_FALSE(front::AppendPicture(&p, second, &none)) << "nothing changed";
    const SixelImage shown = DecodeSixel(update.substr(update.find("\x1bP")));
    const front::PictureLayout& l = p.layout;
    ASSERT_GE(shown.height, l.top + H);
    int wrong = 0;
    for (int y = l.top; y < l.top + H; ++y) {
        for (int x = l.left; x < l.left + W; ++x) {
            const std::array<int, 3> want = Percent(FramePixel(second, x - l.left, y - l.top));
            wrong += shown.rgb[static_cast<size_t>(y) * shown.width + x] !=
                     (want[0] << 16 | want[1] << 8 | want[2]);
        }
    }
    EXPECT_EQ(wrong, 0) << "mlterm: the picture alone shows the second frame";

    front::TerminalAnswers konsole;
    konsole.secondary = {1, 115, 0};
    front::TerminalPictures k;
    front::SetUpPictures(&k, front::PictureProtocol::Kitty, konsole);
    ASSERT_TRUE(front::LayOutPictures(&k, 1500, 850, 150, 50, konsole));
    full.clear();
    update.clear();
    ASSERT_TRUE(front::AppendPicture(&k, first, &full));
    ASSERT_TRUE(front::AppendPicture(&k, second, &update));
    const auto commands = KittyCommands(update);
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands[0].keys.at("a"), "T") << "Konsole: a new picture, not an edit";
    std::string data;
    for (const auto& c : commands) data += c.payload;
    const std::string png = Unbase64(data);
    const PngPixels picture = ReadPngPixels(png.data(), png.size());
    ASSERT_TRUE(picture.ok);
    const int s = k.layout.scale;
    ASSERT_EQ(picture.height, H * s);
    wrong = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const pc::Rgb want = FramePixel(second, x / s, y / s);
            const uint8_t* got = &picture.rgb[(static_cast<size_t>(y) * picture.width + x) * 3];
            wrong += got[0] != want.r || got[1] != want.g || got[2] != want.b;
        }
    }
    EXPECT_EQ(wrong, 0) << "Konsole: the picture shows the second frame";
    front::FreePictures(&k);
    // Others that answer as a VT220 (kitty: 1;4000) keep the edits.
    EXPECT_FALSE(front::TakesOnlyWholePictures({.secondary = {1, 4000, 26}}));
    EXPECT_FALSE(front::TakesOnlyWholePictures({.secondary = {19, 379, 0}}));
    EXPECT_FALSE(front::TakesOnlyWholePictures({}));
}

TEST(TerminalPictures, ASixelTerminalIsGivenMoreColourRegistersWhereItAllowsThem) {
    const struct {
        int now, most;
        int registers;
        const char* more;
        const char* own;
    } cases[] = {
        {16, 1024, 256, "\x1b[?1;3;256S", "\x1b[?1;3;16S"},
        {16, 64, 64, "\x1b[?1;3;64S", "\x1b[?1;3;16S"},
        {16, 16, 16, "", ""},       // no more to be had
        {1024, 1024, 256, "", ""},  // enough already
        {0, 0, 256, "", ""},        // a terminal that does not say
    };
    for (const auto& c : cases) {
        front::TerminalAnswers answers;
        answers.colourregisters = c.now;
        answers.mostcolourregisters = c.most;
        front::TerminalPictures p;
        front::SetUpPictures(&p, front::PictureProtocol::Sixel, answers);
        EXPECT_EQ(p.sixel.registers, c.registers) << c.now << " of " << c.most;
        EXPECT_STREQ(p.moreregisters, c.more) << c.now << " of " << c.most;
        EXPECT_STREQ(p.ownregisters, c.own) << c.now << " of " << c.most;
    }
}

// xterm draws a sixel band only where it begins no lower than the top of the last row of
// cells, and answers neither CSI 14 t nor 16 t unless its window operations are allowed: its
// pty tells the window's size, its border and scroll bar in, or nothing, and where it draws
// sixel pictures is its text area. The picture lies in the rows it shows, as tall as it draws
// where it is scaled down to them.
TEST(TerminalPictures, ASixelPictureLiesInTheRowsXtermShows) {
    const struct {
        const char* what;
        int ptywidth, ptyheight, cols, rows;
        int areawidth, areaheight;  // where it draws sixel pictures now; 0: not said
        int cellwidth, cellheight;  // the cells it shows
    } cases[] = {
        {"a window of whole cells, 6 x 13", 600, 377, 100, 29, 0, 0, 6, 13},
        {"a window of whole cells, 8 x 17", 600, 374, 75, 22, 0, 0, 8, 17},
        {"a window of whole cells, 16 x 33", 724, 400, 45, 12, 0, 0, 16, 33},
        {"a border of 2 and 16 pixels below the rows", 611, 360, 75, 20, 607, 356, 8, 17},
        {"a border of 12", 624, 398, 75, 22, 600, 374, 8, 17},
        {"a pty that tells no pixels", 0, 0, 80, 25, 640, 425, 8, 17},
        {"larger than its largest picture", 1204, 1008, 150, 59, 1000, 1000, 8, 17},
        {"wider than its largest picture", 1204, 360, 150, 20, 1000, 356, 8, 17},
    };
    for (const auto& c : cases) {
        front::TerminalAnswers answers;
        answers.sixelwidth = answers.sixelheight = 1000;
        answers.geometryanswers = 2;
        answers.sixelareawidth = c.areawidth;
        answers.sixelareaheight = c.areaheight;
        front::TerminalPictures p;
        front::SetUpPictures(&p, front::PictureProtocol::Sixel, answers);
        ASSERT_TRUE(front::LayOutPictures(&p, c.ptywidth, c.ptyheight, c.cols, c.rows, answers))
            << c.what;
        const front::PictureLayout& l = p.layout;
        EXPECT_EQ(l.cellwidth, c.cellwidth) << c.what;
        EXPECT_EQ(l.cellheight, c.cellheight) << c.what;
        EXPECT_LE(l.left + l.width, c.cols * c.cellwidth) << c.what;
        // The canvas runs from the screen's top: its last band, and no band after it.
        const int lastrowtop = (c.rows - 1) * c.cellheight;
        const int lastband = (p.canvas.height - 1) / 6 * 6;
        EXPECT_LE(lastband, lastrowtop) << c.what << ": the last band is drawn";
        if (l.height < H) {
            EXPECT_GT(lastband + 6, lastrowtop) << c.what << ": scaled down, yet a band more fits";
        }
        EXPECT_EQ(p.canvas.height, l.top + l.height) << c.what;
    }
}

TEST(TerminalPictures, TheCellsTakeTheBorderColourWhenItChanges) {
    front::TerminalPictures p;
    front::TerminalAnswers answers;
    front::SetUpPictures(&p, front::PictureProtocol::Sixel, answers);
    ASSERT_TRUE(front::LayOutPictures(&p, 736, 420, 122, 32, answers));
    // The text area is whole cells (732 × 416), and a sixel picture keeps a band clear of the
    // bottom.
    EXPECT_EQ(p.layout.left, 6);
    EXPECT_EQ(p.layout.top, 4);
    pc::Frame frame = PatternFrame();
    std::string out;
    front::AppendPicture(&p, frame, &out);
    EXPECT_EQ(out.find("\x1b[0;48;2;10;20;30m\x1b[2J"), 0u);
    out.clear();
    front::AppendPicture(&p, frame, &out);
    EXPECT_EQ(out.find("\x1b[2J"), std::string::npos) << "the same border: the cells stay";
    frame.border = {1, 2, 3};
    out.clear();
    front::AppendPicture(&p, frame, &out);
    EXPECT_EQ(out.find("\x1b[0;48;2;1;2;3m\x1b[2J"), 0u);
    // No size in pixels from the terminal, nor its cells: no layout.
    EXPECT_FALSE(front::LayOutPictures(&p, 0, 0, 80, 25, answers));
    answers.cellwidth = 9, answers.cellheight = 18;
    EXPECT_TRUE(front::LayOutPictures(&p, 0, 0, 80, 25, answers));
    EXPECT_EQ(p.layout.cellwidth, 9);
}

}  // namespace
