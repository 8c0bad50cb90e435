// Test support for the picture encoders: a frame no scaling can fake, and the sixel and kitty
// encodings decoded again, to hold against the frame.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "front/picture/sixel.h"
#include "pc/machine.h"

namespace picturetest {

// Builds a patterned test frame and turns sixel and kitty streams back into data that can be held
// against it. DecodeSixel walks its stream with one shared index into register numbers and packed
// percentages, starting from an earlier picture when the stream is an update. Percent brings a
// frame's pixel to the same scale, so colours are compared as percentages. For kitty,
// KittyCommands splits the stream and Unbase64 turns a payload into bytes.
inline constexpr int W = pc::kFrameWidth, H = pc::kFrameHeight;

// A frame with a pattern no scaling can fake: every pixel differs from its neighbours, in a few
// colours (a text screen's handful), a border colour of its own.
inline pc::Frame PatternFrame(int colours = 5) {
    pc::Frame f;
    f.border = {10, 20, 30};
    f.pixels.resize(static_cast<size_t>(W) * H);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            // The product of the two integer divisions shifts the pattern from block to block, so
            // it is no plain repeat. With 5 colours, pixel (1, 0) has k = 7 % 5 = 2 and the colour
            // (80, 195, 34).
            const int k = (x * 7 + y * 3 + (x / 9) * (y / 16)) % colours;
            f.pixels[static_cast<size_t>(y) * W + x] =
                pc::Rgb{static_cast<uint8_t>(40 * k), static_cast<uint8_t>(255 - 30 * k),
                        static_cast<uint8_t>(k * 17 % 256)};
        }
    }
    return f;
}

inline pc::Rgb FramePixel(const pc::Frame& f, int x, int y) {
    return f.pixels[static_cast<size_t>(y) * W + x];
}

// ---- Sixel, decoded again ---------------------------------------------------------------------

struct SixelImage {
    int width = 0, height = 0;
    // Cleared for each stream, unlike rgb, so after an update it tells which pixels that stream
    // painted.
    std::vector<int> reg;  // per pixel, -1 unset
    std::vector<int> rgb;  // per pixel its colour's percentages, packed; -1 unset
    std::map<int, std::array<int, 3>> colours;
    bool transparent = false;
};

// Decodes what the encoder writes: DCS P1;P2;P3 q, raster attributes, colour definitions in RGB
// percent, repeats, $ and -.
inline SixelImage DecodeSixel(const std::string& s, SixelImage img = {}) {
    // Saved before the assigns below wipe it. The colour registers are not cleared, so an update
    // may use those defined earlier.
    const std::vector<int> before = img.rgb;
    size_t i = s.find("\x1bP");
    EXPECT_NE(i, std::string::npos);
    const size_t q = s.find('q', i);
    EXPECT_EQ(s.substr(i + 2, q - i - 2), "0;1;0");
    img.transparent = true;
    i = q + 1;
    auto number = [&]() {
        int n = 0;
        while (i < s.size() && isdigit(static_cast<unsigned char>(s[i])))
            n = n * 10 + (s[i++] - '0');
        return n;
    };
    EXPECT_EQ(s[i], '"');
    ++i;
    // The two numbers of the pixel aspect ratio are skipped: "1;1;640;400 gives width 640 and
    // height 400.
    number(), ++i, number(), ++i;
    img.width = number();
    ++i;
    img.height = number();
    img.reg.assign(static_cast<size_t>(img.width) * img.height, -1);
    img.rgb.assign(img.reg.size(), -1);
    // An update: the pixels it leaves unset keep what was there.
    for (size_t k = 0; k < before.size() && k < img.rgb.size(); ++k) img.rgb[k] = before[k];
    int x = 0, band = 0, current = 0;
    while (i < s.size() && s[i] != '\x1b') {
        const char c = s[i];
        if (c == '#') {
            ++i;
            current = number();
            // "#3" only selects register 3; "#3;2;0;50;100" also defines it, 2 meaning RGB, as 0,
            // 50 and 100 percent.
            if (s[i] == ';') {
                ++i;
                EXPECT_EQ(number(), 2);
                std::array<int, 3> rgb{};
                for (int& v : rgb) ++i, v = number();
                img.colours[current] = rgb;
            }
        } else if (c == '$') {
            x = 0, ++i;
        } else if (c == '-') {
            x = 0, ++band, ++i;
        } else {
            int count = 1;
            if (c == '!') {
                ++i;
                count = number();
            }
            // '?' is 0, an empty column, and '~' is 63, all six pixels; "!12~" paints twelve full
            // columns.
            const int bits = s[i++] - 63;
            EXPECT_GE(bits, 0);
            for (int k = 0; k < count; ++k, ++x) {
                if (bits == 0) continue;
                for (int b = 0; b < 6; ++b) {
                    // Bit 0 is the top row of the band. At a height of 400, band 66 starts at row
                    // 396, so its bits 4 and 5 must be clear.
                    const int y = band * 6 + b;
                    if (!(bits >> b & 1)) continue;
                    EXPECT_TRUE(x < img.width && y < img.height) << x << "," << y;
                    // The expectation above does not stop the test, so this keeps a stray pixel
                    // from being written outside the vectors.
                    if (x < img.width && y < img.height) {
                        const std::array<int, 3> colour = img.colours[current];
                        img.reg[static_cast<size_t>(y) * img.width + x] = current;
                        img.rgb[static_cast<size_t>(y) * img.width + x] =
                            colour[0] << 16 | colour[1] << 8 | colour[2];
                    }
                }
            }
        }
    }
    // The terminator must be the last thing in the stream; trailing bytes fail here.
    EXPECT_EQ(s.substr(i), "\x1b\\");
    return img;
}

// Uses the encoder's own conversion, so both sides round alike.
inline std::array<int, 3> Percent(pc::Rgb c) {
    return {front::SixelPercent(c.r), front::SixelPercent(c.g), front::SixelPercent(c.b)};
}

// ---- Kitty, decoded again ---------------------------------------------------------------------

struct KittyCommand {
    std::map<std::string, std::string> keys;
    std::string payload;
};

// Returns the commands in stream order with payloads still encoded: "a=T,m=1;QUJD" gives a = T, m
// = 1 and the payload QUJD.
inline std::vector<KittyCommand> KittyCommands(const std::string& s) {
    std::vector<KittyCommand> commands;
    size_t at = 0;
    while ((at = s.find("\x1b_G", at)) != std::string::npos) {
        const size_t end = s.find("\x1b\\", at);
        const std::string body = s.substr(at + 3, end - at - 3);
        const size_t semi = body.find(';');
        KittyCommand c;
        c.payload = semi == std::string::npos ? "" : body.substr(semi + 1);
        std::string keys = body.substr(0, semi);
        size_t k = 0;
        while (k < keys.size()) {
            size_t comma = keys.find(',', k);
            if (comma == std::string::npos) comma = keys.size();
            const std::string pair = keys.substr(k, comma - k);
            c.keys[pair.substr(0, pair.find('='))] = pair.substr(pair.find('=') + 1);
            k = comma + 1;
        }
        commands.push_back(c);
        at = end + 2;
    }
    return commands;
}

inline std::string Unbase64(const std::string& text) {
    std::string out;
    int bits = 0, value = 0;
    for (char c : text) {
        const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        const char* p = std::strchr(digits, c);
        if (c == '=' || !p) break;
        value = value << 6 | static_cast<int>(p - digits);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            // Bits already given out stay in value above the pending ones, and the mask drops
            // them. "QUI=" gives 1044 >> 4 = 65, then 66824 >> 2 & 0xFF = 66, so "AB".
            out += static_cast<char>(value >> bits & 0xFF);
        }
    }
    return out;
}

}  // namespace picturetest
