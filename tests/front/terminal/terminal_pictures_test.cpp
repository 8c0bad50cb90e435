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

// The frames of a small change: the pattern, then the same with the pixels [left, right) of
// the rows [top, bottom) in one colour.
struct SmallChange {
    pc::Frame first, second;
};
SmallChange ChangeInArea(int left, int right, int top, int bottom, pc::Rgb colour) {
    SmallChange frames{PatternFrame(), PatternFrame()};
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x)
            frames.second.pixels[static_cast<size_t>(y) * W + x] = colour;
    }
    return frames;
}
// Rows 390 to 395 yellow.
constexpr int kChangedRow = 390, kChangedRows = 6;
SmallChange ChangeInRows() {
    return ChangeInArea(0, W, kChangedRow, kChangedRow + kChangedRows, {255, 255, 85});
}

// The output for each of the two frames, one after the other.
struct SentTwice {
    std::string full, update;
};
SentTwice SendBoth(front::TerminalPictures* p, const SmallChange& frames) {
    SentTwice sent;
    EXPECT_TRUE(front::AppendPicture(p, frames.first, &sent.full));
    EXPECT_TRUE(front::AppendPicture(p, frames.second, &sent.update));
    return sent;
}

// How many pixels of the sixel image, in the frame's place from (left, top), differ from the
// frame's in the percent colours sixel has.
int WrongSixelPixels(const SixelImage& shown, const pc::Frame& frame, int left, int top) {
    int wrong = 0;
    for (int y = top; y < top + H; ++y) {
        for (int x = left; x < left + W; ++x) {
            const std::array<int, 3> want = Percent(FramePixel(frame, x - left, y - top));
            wrong += shown.rgb[static_cast<size_t>(y) * shown.width + x] !=
                     (want[0] << 16 | want[1] << 8 | want[2]);
        }
    }
    return wrong;
}

// The PNG that kitty commands carry, their payloads joined.
PngPixels KittyPng(const std::vector<KittyCommand>& commands) {
    std::string data;
    for (const auto& c : commands) data += c.payload;
    const std::string png = Unbase64(data);
    return ReadPngPixels(png.data(), png.size());
}

// How many pixels of a picture scaled by scale differ from the frame's from (column, row) on.
int WrongPngPixels(const PngPixels& picture, const pc::Frame& frame, int scale, int column,
                   int row) {
    int wrong = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const pc::Rgb want = FramePixel(frame, column + x / scale, row + y / scale);
            const uint8_t* got = &picture.rgb[(static_cast<size_t>(y) * picture.width + x) * 3];
            wrong += got[0] != want.r || got[1] != want.g || got[2] != want.b;
        }
    }
    return wrong;
}

// A picture mode's output for two frames, the second differing from the first in a few rows:
// the second sends only those, and what the terminal then shows is the second frame.
TEST(TerminalPictures, OnlyTheRowsThatChangedGoOut) {
    const SmallChange frames = ChangeInRows();
    front::TerminalAnswers answers;
    front::TerminalPictures p;
    front::SetUpPictures(&p, front::PictureProtocol::Sixel, answers);
    ASSERT_TRUE(front::LayOutPictures(&p, 732, 429, 122, 33, answers));
    const SentTwice sixel = SendBoth(&p, frames);
    std::string none;
    EXPECT_FALSE(front::AppendPicture(&p, frames.second, &none)) << "nothing changed";
    EXPECT_TRUE(none.empty());
    EXPECT_LT(sixel.update.size() * 10, sixel.full.size()) << "a few rows cost a few rows";
    EXPECT_EQ(sixel.update.find("\x1b[2J"), std::string::npos) << "the cells stay as they are";
    const SixelImage shown = DecodeSixel(sixel.update.substr(sixel.update.find("\x1bP")),
                                         DecodeSixel(sixel.full.substr(sixel.full.find("\x1bP"))));
    EXPECT_EQ(WrongSixelPixels(shown, frames.second, p.layout.left, p.layout.top), 0)
        << "the terminal shows the second frame";

    // Kitty: the changed rows written into the picture shown, from the first changed row.
    front::TerminalPictures k;
    front::SetUpPictures(&k, front::PictureProtocol::Kitty, answers);
    ASSERT_TRUE(front::LayOutPictures(&k, 1500, 850, 150, 50, answers));
    const auto commands = KittyCommands(SendBoth(&k, frames).update);
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands[0].keys.at("a"), "f");
    EXPECT_EQ(commands[0].keys.at("r"), "1");
    const int s = k.layout.scale;
    EXPECT_EQ(commands[0].keys.at("y"), std::to_string(kChangedRow * s));
    const PngPixels band = KittyPng(commands);
    ASSERT_TRUE(band.ok);
    EXPECT_EQ(band.width, W * s);
    ASSERT_EQ(band.height, kChangedRows * s) << "the rows that changed";
    EXPECT_EQ(WrongPngPixels(band, frames.second, s, 0, kChangedRow), 0)
        << "the band shows the second frame's rows";
    front::FreePictures(&k);
}

// Kitty is sent only the rectangle that changed: the pulse of colour 6 changes the pixels of
// one letter of the status line, and a letter's cell alone goes out, written into the picture
// at its place; what kitty then shows is the second frame.
TEST(TerminalPictures, KittyIsSentOnlyTheRectangleThatChanged) {
    const int x0 = 9 * 3 + 2, x1 = 9 * 4 - 1, y0 = 386, y1 = 398;  // within one cell
    const SmallChange frames = ChangeInArea(x0, x1, y0, y1, {255, 255, 9});
    front::TerminalAnswers answers;
    front::TerminalPictures k;
    front::SetUpPictures(&k, front::PictureProtocol::Kitty, answers);
    ASSERT_TRUE(front::LayOutPictures(&k, 1500, 850, 150, 50, answers));
    const auto commands = KittyCommands(SendBoth(&k, frames).update);
    ASSERT_FALSE(commands.empty());
    const int s = k.layout.scale;
    ASSERT_EQ(s, 2);
    EXPECT_EQ(commands[0].keys.at("a"), "f");
    EXPECT_EQ(commands[0].keys.at("x"), std::to_string(x0 * s));
    EXPECT_EQ(commands[0].keys.at("y"), std::to_string(y0 * s));
    const PngPixels part = KittyPng(commands);
    ASSERT_TRUE(part.ok);
    EXPECT_EQ(part.width, (x1 - x0) * s);
    EXPECT_EQ(part.height, (y1 - y0) * s);
    EXPECT_EQ(WrongPngPixels(part, frames.second, s, x0, y0), 0)
        << "the rectangle shows the second frame's pixels";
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
    EXPECT_EQ(WrongSixelPixels(shown, frame, 0, l.top), 0) << "the picture from the cursor's cell";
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
    const SmallChange frames = ChangeInRows();
    front::TerminalAnswers mlterm;
    mlterm.secondary = {24, 279, 0};
    front::TerminalPictures p;
    front::SetUpPictures(&p, front::PictureProtocol::Sixel, mlterm);
    ASSERT_TRUE(front::LayOutPictures(&p, 732, 429, 122, 33, mlterm));
    const std::string update = SendBoth(&p, frames).update;
    std::string none;
    EXPECT_FALSE(front::AppendPicture(&p, frames.second, &none)) << "nothing changed";
    const SixelImage shown = DecodeSixel(update.substr(update.find("\x1bP")));
    const front::PictureLayout& l = p.layout;
    ASSERT_GE(shown.height, l.top + H);
    EXPECT_EQ(WrongSixelPixels(shown, frames.second, l.left, l.top), 0)
        << "mlterm: the picture alone shows the second frame";

    front::TerminalAnswers konsole;
    konsole.secondary = {1, 115, 0};
    front::TerminalPictures k;
    front::SetUpPictures(&k, front::PictureProtocol::Kitty, konsole);
    ASSERT_TRUE(front::LayOutPictures(&k, 1500, 850, 150, 50, konsole));
    const auto commands = KittyCommands(SendBoth(&k, frames).update);
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands[0].keys.at("a"), "T") << "Konsole: a new picture, not an edit";
    const PngPixels picture = KittyPng(commands);
    ASSERT_TRUE(picture.ok);
    const int s = k.layout.scale;
    ASSERT_EQ(picture.height, H * s);
    EXPECT_EQ(WrongPngPixels(picture, frames.second, s, 0, 0), 0)
        << "Konsole: the picture shows the second frame";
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
