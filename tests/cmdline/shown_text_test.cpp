// Names from outside in messages: their control characters are shown, never sent to the
// terminal as controls.
#include "cmdline/shown_text.h"

#include <gtest/gtest.h>

#include <string>

#include "cmdline/file_spec.h"
#include "cmdline/option_parser.h"
#include "tests/cmdline/capture.h"

namespace {

// One text with its expected form. The texts hold raw bytes, and an escaped byte is expected as a
// backslash and three octal digits: ESC, 0x1b, becomes \033.
struct ShownCase {
    const char* title;
    std::string text;
    std::string shown;
};

// Some literals are cut in two because a hex escape takes in as many hex digits as follow it: in
// one piece, \x9b and "31m" would be read as \x9b31. The same character can come out differently
// by its encoding: 0xe9 alone is a single glyph, while a complete UTF-8 letter stays as it is.
const ShownCase kShownCases[] = {
    {"plain text stays", "readme.txt", "readme.txt"},
    {"a title sequence", "a\x1b]2;OWNED\x07z", "a\\033]2;OWNED\\007z"},
    {"clear screen and a line feed", "\x1b[2J\n", "\\033[2J\\012"},
    {"tab carriage return and DEL", "\t\r\x7f", "\\011\\015\\177"},
    {"UTF-8 letters the PC has stay", "\xc3\xa4rger \xe2\x86\x90 caf\xc3\xa9",
     "\xc3\xa4rger \xe2\x86\x90 caf\xc3\xa9"},
    {"characters the PC lacks show as in the status line", "\xf0\x9f\x98\x80 \xe6\x97\xa5",
     "\u25a0\u25a0 \u25a0\u25a0"},
    {"a C1 control in UTF-8",
     "x\xc2\x9b"
     "31m",
     "x\\302\\23331m"},
    {"the first character past the C1 controls stays", "\xc2\xa0", "\xc2\xa0"},
    {"a lone C1 byte",
     "x\x9b"
     "2J",
     "x\\2332J"},
    {"a lone Latin-1 letter is the PC's glyph for its byte", "caf\xe9", "caf\u0398"},
    {"a cut UTF-8 sequence: its lead byte is a glyph, a C1 byte after it escaped", "\xe2\x86",
     "\u0393\\206"},
    {"an overlong sequence is no character", "\xe0\x80\xaf", "\u03b1\\200\u00bb"},
    {"an empty text", "", ""},
};

class ShownTextTest : public testing::TestWithParam<ShownCase> {};

TEST_P(ShownTextTest, EscapesExactlyTheControls) {
    EXPECT_EQ(ShownText(GetParam().text.c_str()), GetParam().shown);
}

std::string CaseName(const testing::TestParamInfo<ShownCase>& c) {
    return cmdlinetest::TestName(c.param.title);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShownTextTest, testing::ValuesIn(kShownCases), CaseName);

TEST(ShownText, NullGivesNothing) {
    EXPECT_EQ(ShownText(nullptr), "");
}

// The expected text is a regular expression matched against the child's stderr, so the backslash
// is escaped twice, for C++ and for the expression: four in the source match the one printed
// before 033.
TEST(ShownTextDeath, NoFileMatchingShowsTheControlsOfTheName) {
    ResolvedFile result;
    EXPECT_EXIT(CheckFileSpec(&result, "/nonexistent-dir/zz\x1b]2;PWNED\x07"),
                testing::ExitedWithCode(1),
                "vexo: Unable to find a file matching "
                "\"/nonexistent-dir/zz\\\\033\\]2;PWNED\\\\007\"\\.\n");
}

// The first argument fills the mandatory file name. The next starts with a hyphen and is reported
// as unknown, the last has no option sign and gets the other warning; neither warning changes the
// result of 1.
TEST(ShownText, ParserWarningsShowTheControlsOfTheArgument) {
    char file[16] = "";
    const OptionDef table[] = {
        {ARG_MANDATORY, "", "filename", "", 1, TYPE_STRING, "", 0, file, "the file", sizeof file},
        {0, "", "-EOL-", "", 0, 0, "", 0, nullptr, ""},
    };
    cmdlinetest::Argv argv({"vexo", "f", "-\x1b[2J", "x\x1b]2;T\x07"});
    testing::internal::CaptureStderr();
    EXPECT_EQ(ParseCommandLine(argv.argc(), argv.argv(), table), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Unrecognized parameter: -\\033[2J\n"
              "'x\\033]2;T\\007' should be an option, but doesn't start with a slash (/) or "
              "hyphen (-). Ignored.\n");
}

}  // namespace
