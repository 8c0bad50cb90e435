// PNG files, frames with their border, and the shot list.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "front/script/frame_image.h"
#include "front/script/png_writer.h"
#include "front/script/shots.h"

namespace {

// The process id in the name keeps test processes that run at the same time from writing over each
// other's files.
std::string TempPath(const char* name) {
    return std::string(testing::TempDir()) + "/" + std::to_string(getpid()) + "-" + name;
}

TEST(PngWriter, WritesWhatItReadsBack) {
    front::RgbImage image{.width = 3, .height = 2};
    // Three by two pixels of three bytes make 18 values. They run from 0 to 17 * 14 = 238, so none
    // wraps in a byte and all differ: a swapped channel, pixel or row would show.
    for (int i = 0; i < 18; ++i) image.rgb.push_back(static_cast<uint8_t>(i * 14));
    const std::string path = TempPath("roundtrip.png");
    std::string error;
    ASSERT_TRUE(front::WritePng(path, image, &error)) << error;
    front::RgbImage back;
    ASSERT_TRUE(front::ReadPng(path, &back, &error)) << error;
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.rgb, image.rgb);
    // access gives 0 when the file exists, so anything else means it is gone.
    EXPECT_NE(access((path + ".tmp").c_str(), F_OK), 0) << "the temporary file is left over";
    std::remove(path.c_str());
}

TEST(PngWriter, ReportsFailures) {
    std::string error;
    front::RgbImage image{.width = 1, .height = 1, .rgb = {1, 2, 3}};
    EXPECT_FALSE(front::WritePng("/nonexistent-dir/x.png", image, &error));
    EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos) << error;
    // Two by two pixels need 12 bytes; with only 3 the write must be refused though the path is
    // usable.
    front::RgbImage wrong{.width = 2, .height = 2, .rgb = {1, 2, 3}};
    EXPECT_FALSE(front::WritePng(TempPath("wrong.png"), wrong, &error));
    front::RgbImage back;
    EXPECT_FALSE(front::ReadPng("/nonexistent-dir/x.png", &back, &error));
}

TEST(FrameImage, PictureSitsInsideTheBorder) {
    pc::Frame frame;
    frame.border = {170, 0, 0};
    frame.pixels.assign(pc::kFrameWidth * pc::kFrameHeight, pc::Rgb{0, 0, 170});
    frame.pixels[0] = {1, 2, 3};                                       // top left
    frame.pixels[pc::kFrameWidth * pc::kFrameHeight - 1] = {4, 5, 6};  // bottom right
    const front::RgbImage image = front::FrameImage(frame);
    // The border adds 8 pixels on each side: 720 + 16 = 736 and 400 + 16 = 416.
    ASSERT_EQ(image.width, 736);
    ASSERT_EQ(image.height, 416);
    auto at = [&](int x, int y) {
        const uint8_t* p = &image.rgb[(static_cast<size_t>(y) * image.width + x) * 3];
        return pc::Rgb{p[0], p[1], p[2]};
    };
    // The probes straddle each edge: 7 is the last border column or row, 8 the first of the
    // picture; 727 = 8 + 719 and 407 = 8 + 399 are the last of it.
    EXPECT_EQ(at(0, 0), frame.border);
    EXPECT_EQ(at(7, 8), frame.border);
    EXPECT_EQ(at(8, 7), frame.border);
    EXPECT_EQ(at(8, 8), (pc::Rgb{1, 2, 3}));
    EXPECT_EQ(at(9, 8), (pc::Rgb{0, 0, 170}));
    EXPECT_EQ(at(727, 407), (pc::Rgb{4, 5, 6}));
    EXPECT_EQ(at(728, 407), frame.border);
    EXPECT_EQ(at(727, 408), frame.border);
    EXPECT_EQ(at(735, 415), frame.border);
}

TEST(Shots, ParsesFramesAndExit) {
    std::string error;
    auto shots = front::ParseShots("140:/tmp/a.png, 300:/tmp/b.png,exit:/tmp/c.png", &error);
    ASSERT_TRUE(shots.has_value()) << error;
    EXPECT_EQ(*shots, (std::vector<front::Shot>{
                          {140, "/tmp/a.png"}, {300, "/tmp/b.png"}, {std::nullopt, "/tmp/c.png"}}));
    EXPECT_TRUE(front::ParseShots("", &error)->empty());
    // In turn: no colon, no frame, no path, a letter before the number, a negative number, an
    // exponent.
    for (const char* bad : {"140", ":/tmp/a.png", "140:", "x1:/a.png", "-5:/a.png", "1e3:/a"}) {
        EXPECT_FALSE(front::ParseShots(bad, &error).has_value()) << bad;
    }
}

}  // namespace
