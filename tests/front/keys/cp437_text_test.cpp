/*
 * Checks the conversion between code page 437 and Unicode in both directions, with UTF-8 as the
 * text form, and that the decoder refuses malformed bytes.
 */
#include "front/keys/cp437_text.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp437Text, ShowsThePcsSymbols) {
    EXPECT_EQ(front::Utf8OfCp437(0x00), " ");
    EXPECT_EQ(front::Utf8OfCp437('A'), "A");
    EXPECT_EQ(front::Utf8OfCp437(0x01), "\xE2\x98\xBA");  // smiley
    EXPECT_EQ(front::Utf8OfCp437(0x18), "\xE2\x86\x91");  // arrow up
    EXPECT_EQ(front::Utf8OfCp437(0x84), "\xC3\xA4");      // a umlaut
    EXPECT_EQ(front::Utf8OfCp437(0xB0), "\xE2\x96\x91");  // light shade
    EXPECT_EQ(front::Utf8OfCp437(0xDB), "\xE2\x96\x88");  // full block
    EXPECT_EQ(front::Utf8OfCp437(0xFF), "\xC2\xA0");
}

TEST(Cp437Text, EveryCharacterButTheBlankComesBack) {
    // Starts at 1 because character 0 is shown as a space, which comes back as 0x20.
    for (int ch = 1; ch < 256; ++ch) {
        const std::string text(front::Utf8OfCp437(static_cast<unsigned char>(ch)));
        size_t pos = 0;
        auto cp = front::DecodeUtf8(text, &pos);
        ASSERT_TRUE(cp.has_value()) << ch;
        EXPECT_EQ(pos, text.size());
        EXPECT_EQ(front::Cp437FromUnicode(*cp), ch) << ch;
    }
    EXPECT_EQ(front::Cp437FromUnicode(U' '), 0x20);
    EXPECT_FALSE(front::Cp437FromUnicode(U'\u20AC').has_value());  // euro
}

TEST(Cp437Text, DecodeRejectsMalformedUtf8) {
    // Stray continuation byte, overlong forms, a surrogate, a value above U+10FFFF, two characters
    // cut short, and a lead byte without its continuation.
    for (const char* bad : {"\x80", "\xC0\x80", "\xE0\x80\x80", "\xED\xA0\x80", "\xF5\x80\x80\x80",
                            "\xC3", "\xE2\x82", "\xC3\x28"}) {
        size_t pos = 0;
        EXPECT_FALSE(front::DecodeUtf8(bad, &pos).has_value()) << bad;
        // A refused sequence still moves the position on, so a caller that loops over bad text
        // comes to its end.
        EXPECT_GT(pos, 0u);
    }
    size_t pos = 0;
    EXPECT_EQ(front::DecodeUtf8("\xF0\x9F\x98\x80", &pos), U'\U0001F600');
}

}  // namespace
