// The option-table parser: what each command line stores and what it says about it.
#include "cmdline/option_parser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "tests/cmdline/capture.h"

namespace {

// The targets of the test tables, reset before every parse.
struct Targets {
    char file[16];
    uint16_t colwrap;
    uint16_t help;
    int32_t width;
    double ratio;
    char name[8];
    uint16_t wswitch;
};
Targets t;

// Mandatory file, then switches (wc before the parameter w, so -wc stays a switch), then
// parameter options of each type.
const OptionDef kTable[] = {
    {ARG_MANDATORY, "", "filename", "", 1, TYPE_STRING, "", 0, t.file, "the file", sizeof t.file},
    {OPT_SWITCH, "?", "help", "-h", 1, TYPE_FLAG, "", 0, &t.help, "help"},
    {OPT_SWITCH, "wc", "colwrap", "", 1, TYPE_FLAG, "", 0, &t.colwrap, "column wrap"},
    {OPT_PARAM, "w", "width", "", 1, TYPE_INTEGER, "72", 0, &t.width, "width"},
    {OPT_PARAM, "r", "ratio", "", 1, TYPE_REAL, "1.5", 0, &t.ratio, "ratio"},
    {OPT_PARAM, "n", "name", "", 1, TYPE_STRING, "longer", 0, t.name, "name", sizeof t.name},
    {0, "", "-EOL-", "", 0, 0, "", 0, nullptr, ""},
};

// The parameter option w stands before the switch wc and so takes -wc as w with "c"; a switch
// with the long name w stands behind both and is served when -w comes without a value.
const OptionDef kCapturingTable[] = {
    {OPT_PARAM, "w", "width", "", 1, TYPE_INTEGER, "72", 0, &t.width, "width"},
    {OPT_SWITCH, "wc", "colwrap", "", 1, TYPE_FLAG, "", 0, &t.colwrap, "column wrap"},
    {OPT_SWITCH, "", "w", "", 1, TYPE_FLAG, "", 0, &t.wswitch, "w switch"},
    {0, "", "-EOL-", "", 0, 0, "", 0, nullptr, ""},
};

struct ParseCase {
    const char* title;
    const OptionDef* table;
    std::vector<std::string> args;  // after the program name
    uint16_t result;
    std::string err;  // everything on stderr
    // Expected targets afterwards.
    std::string file;
    uint16_t colwrap;
    int32_t width;
    double ratio;
    std::string name;
    uint16_t wswitch;
};

const std::string kLong15 = "abcdefghijklmno";  // fills the 16-byte file target exactly
const std::string kLong16 = kLong15 + "p";

const ParseCase kCases[] = {
    {"no arguments",
     kTable,
     {},
     0,
     "Mandatory argument <filename> not specified.\n",
     "",
     0,
     72,
     1.5,
     "longer",
     0},
    {"mandatory argument after an option",
     kTable,
     {"-wc", "file.txt"},
     0,
     "Mandatory argument <filename> not specified.\n",
     "",
     0,
     72,
     1.5,
     "longer",
     0},
    {"unknown slash name is the mandatory path",
     kTable,
     {"/x"},
     1,
     "",
     "/x",
     0,
     72,
     1.5,
     "longer",
     0},
    {"known slash switch is no mandatory path",
     kTable,
     {"/wc"},
     0,
     "Mandatory argument <filename> not specified.\n",
     "",
     0,
     72,
     1.5,
     "longer",
     0},
    {"known slash short name is no mandatory path",
     kTable,
     {"/?"},
     0,
     "Mandatory argument <filename> not specified.\n",
     "",
     0,
     72,
     1.5,
     "longer",
     0},
    {"slash also text is no mandatory path",
     kTable,
     {"/h"},
     0,
     "Mandatory argument <filename> not specified.\n",
     "",
     0,
     72,
     1.5,
     "longer",
     0},
    // A parameter option takes every name that begins with its own.
    {"slash name beginning a parameter option is that option",
     kTable,
     {"/nonexistent"},
     0,
     "Mandatory argument <filename> not specified.\n",
     "",
     0,
     72,
     1.5,
     "longer",
     0},
    {"bare slash is the mandatory path", kTable, {"/"}, 1, "", "/", 0, 72, 1.5, "longer", 0},
    {"bare slash before a switch", kTable, {"/", "/wc"}, 1, "", "/", 1, 72, 1.5, "longer", 0},
    {"double slash before a known name is a path",
     kTable,
     {"//wc"},
     1,
     "",
     "//wc",
     0,
     72,
     1.5,
     "longer",
     0},
    {"file alone", kTable, {"file.txt"}, 1, "", "file.txt", 0, 72, 1.5, "longer", 0},
    {"hyphen switch", kTable, {"file.txt", "-wc"}, 1, "", "file.txt", 1, 72, 1.5, "longer", 0},
    {"slash switch", kTable, {"file.txt", "/wc"}, 1, "", "file.txt", 1, 72, 1.5, "longer", 0},
    {"long name of a switch", kTable, {"f", "-colwrap"}, 1, "", "f", 1, 72, 1.5, "longer", 0},
    {"switch twice", kTable, {"f", "-wc", "/colwrap"}, 1, "", "f", 1, 72, 1.5, "longer", 0},
    {"names keep their case",
     kTable,
     {"f", "-WC"},
     1,
     "Unrecognized parameter: -WC\n",
     "f",
     0,
     72,
     1.5,
     "longer",
     0},
    {"also text is never matched",
     kTable,
     {"f", "--h"},
     1,
     "Unrecognized parameter: --h\n",
     "f",
     0,
     72,
     1.5,
     "longer",
     0},
    {"bare hyphen",
     kTable,
     {"f", "-"},
     1,
     "Unrecognized parameter: -\n",
     "f",
     0,
     72,
     1.5,
     "longer",
     0},
    // After the mandatory argument '/' starts an option, as '-' does: no message contradicts
    // itself by calling it no slash.
    {"bare slash after the mandatory argument is an empty option",
     kTable,
     {"f", "/"},
     1,
     "Unrecognized parameter: -\n",
     "f",
     0,
     72,
     1.5,
     "longer",
     0},
    {"unknown slash name after the mandatory argument is an unknown option",
     kTable,
     {"f", "/x"},
     1,
     "Unrecognized parameter: -x\n",
     "f",
     0,
     72,
     1.5,
     "longer",
     0},
    // The caller serves its also text itself; given to the parser it is not taken.
    {"slash also text reads with a hyphen",
     kTable,
     {"f", "/h"},
     1,
     "Unrecognized parameter: -h\n",
     "f",
     0,
     72,
     1.5,
     "longer",
     0},
    {"second file name",
     kTable,
     {"f", "g.txt", "-wc"},
     1,
     "'g.txt' should be an option, but doesn't start with a slash (/) or hyphen (-). "
     "Ignored.\n",
     "f",
     1,
     72,
     1.5,
     "longer",
     0},
    {"absolute path as the mandatory argument",
     kTable,
     {"/tmp/x.txt", "/wc"},
     1,
     "",
     "/tmp/x.txt",
     1,
     72,
     1.5,
     "longer",
     0},
    {"existing root entry is a path", kTable, {"/tmp"}, 1, "", "/tmp", 0, 72, 1.5, "longer", 0},
    {"absolute path with two parts",
     kTable,
     {"/tmp/file", "-wc"},
     1,
     "",
     "/tmp/file",
     1,
     72,
     1.5,
     "longer",
     0},
    {"slash short name with value",
     kTable,
     {"/w80"},
     0,
     "Mandatory argument <filename> not specified.\n",
     "",
     0,
     72,
     1.5,
     "longer",
     0},
    {"path after the mandatory argument is an unknown option",
     kTable,
     {"f", "/a/b"},
     1,
     "Unrecognized parameter: -a/b\n",
     "f",
     0,
     72,
     1.5,
     "longer",
     0},
    {"long name with value", kTable, {"f", "-width80"}, 1, "", "f", 0, 80, 1.5, "longer", 0},
    {"short name with value", kTable, {"f", "/w80"}, 1, "", "f", 0, 80, 1.5, "longer", 0},
    {"long name without value",
     kTable,
     {"f", "-width"},
     1,
     "Option -width## is missing its parameter. Ignored.\n",
     "f",
     0,
     72,
     1.5,
     "longer",
     0},
    {"short name without value",
     kTable,
     {"f", "-w"},
     1,
     "Option -w## is missing its parameter. Ignored.\n",
     "f",
     0,
     72,
     1.5,
     "longer",
     0},
    {"integer: blanks and sign", kTable, {"f", "-w  -17"}, 1, "", "f", 0, -17, 1.5, "longer", 0},
    {"integer: plus sign", kTable, {"f", "-w+9"}, 1, "", "f", 0, 9, 1.5, "longer", 0},
    {"integer: digits up to the first other",
     kTable,
     {"f", "-w12px"},
     1,
     "",
     "f",
     0,
     12,
     1.5,
     "longer",
     0},
    {"integer: no digits", kTable, {"f", "-wide"}, 1, "", "f", 0, 0, 1.5, "longer", 0},
    {"integer: beyond 32 bits is held at the end",
     kTable,
     {"f", "-w99999999999"},
     1,
     "",
     "f",
     0,
     2147483647,
     1.5,
     "longer",
     0},
    {"real", kTable, {"f", "-r2.25"}, 1, "", "f", 0, 72, 2.25, "longer", 0},
    {"real: exponent", kTable, {"f", "-ratio-1e3"}, 1, "", "f", 0, 72, -1000.0, "longer", 0},
    {"real: no number", kTable, {"f", "-rx"}, 1, "", "f", 0, 72, 0.0, "longer", 0},
    {"string shorter than its default", kTable, {"f", "-nab"}, 1, "", "f", 0, 72, 1.5, "ab", 0},
    {"string that just fits", kTable, {"f", "-name1234567"}, 1, "", "f", 0, 72, 1.5, "1234567", 0},
    {"string too long for its target",
     kTable,
     {"f", "-n12345678"},
     1,
     "Option -name## is too long (at most 7 characters). Ignored.\n",
     "f",
     0,
     72,
     1.5,
     "longer",
     0},
    {"mandatory string that just fits", kTable, {kLong15}, 1, "", kLong15, 0, 72, 1.5, "longer", 0},
    {"mandatory string too long",
     kTable,
     {kLong16},
     0,
     "Mandatory argument <filename> is too long (at most 15 characters).\n",
     "",
     0,
     72,
     1.5,
     "longer",
     0},
    {"parameter row captures a later switch",
     kCapturingTable,
     {"-wc"},
     1,
     "",
     "",
     0,
     0,
     0.0,
     "",
     0},
    {"missing parameter, then a later row serves the name",
     kCapturingTable,
     {"-w"},
     1,
     "Option -w## is missing its parameter. Ignored.\n",
     "",
     0,
     72,
     0.0,
     "",
     1},
    {"long name without value ends the walk",
     kCapturingTable,
     {"-width"},
     1,
     "Option -width## is missing its parameter. Ignored.\n",
     "",
     0,
     72,
     0.0,
     "",
     0},
};

void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.title;
}

class ParseCommandLineTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseCommandLineTest, StoresAndReports) {
    const ParseCase& c = GetParam();
    std::memset(&t, 0, sizeof t);
    std::vector<std::string> words{"prog"};
    words.insert(words.end(), c.args.begin(), c.args.end());
    cmdlinetest::Argv argv(words);

    testing::internal::CaptureStderr();
    const uint16_t result = ParseCommandLine(argv.argc(), argv.argv(), c.table);
    const std::string err = testing::internal::GetCapturedStderr();

    EXPECT_EQ(result, c.result);
    EXPECT_EQ(err, c.err);
    EXPECT_EQ(std::string(t.file), c.file);
    EXPECT_EQ(t.colwrap, c.colwrap);
    EXPECT_EQ(t.width, c.width);
    EXPECT_DOUBLE_EQ(t.ratio, c.ratio);
    EXPECT_EQ(std::string(t.name), c.name);
    EXPECT_EQ(t.wswitch, c.wswitch);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParseCommandLineTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ParseCase>& param) {
                             return cmdlinetest::TestName(param.param.title);
                         });

TEST(ParseCommandLine, StringValueLeavesNoTraceOfTheDefault) {
    std::memset(&t, 0x55, sizeof t);
    cmdlinetest::Argv argv({"prog", "f", "-nab"});
    ASSERT_EQ(ParseCommandLine(argv.argc(), argv.argv(), kTable), 1);
    EXPECT_EQ(std::string(t.name, 3), std::string("ab\0", 3));
}

TEST(ParseCommandLine, FlagDefaultsAreStoredAndEmptyDefaultsLeaveTheTarget) {
    uint16_t on = 7, off = 7;
    int32_t number = 123;
    char text[4] = "xyz";
    const OptionDef table[] = {
        {OPT_SWITCH, "a", "aa", "", 1, TYPE_FLAG, "", 1, &on, ""},
        {OPT_SWITCH, "b", "bb", "", 1, TYPE_FLAG, "", 0, &off, ""},
        {OPT_PARAM, "c", "cc", "", 1, TYPE_INTEGER, "", 0, &number, ""},
        {OPT_PARAM, "d", "dd", "", 1, TYPE_STRING, "", 0, text, "", sizeof text},
        {0, "", "-EOL-", "", 0, 0, "", 0, nullptr, ""},
    };
    ApplyOptionDefaults(table);
    EXPECT_EQ(on, 1);
    EXPECT_EQ(off, 0);
    EXPECT_EQ(number, 123);
    EXPECT_STREQ(text, "xyz");
}

struct InconsistentCase {
    const char* title;
    OptionDef row;
    std::vector<std::string> args;
};

int32_t sink;
char smallsink[4];

const InconsistentCase kInconsistent[] = {
    {"mandatory flag", {ARG_MANDATORY, "", "file", "", 1, TYPE_FLAG, "", 0, &sink, ""}, {"x"}},
    {"mandatory of unknown type", {ARG_MANDATORY, "", "file", "", 1, 9, "", 0, &sink, ""}, {"x"}},
    {"string without its size",
     {ARG_MANDATORY, "", "file", "", 1, TYPE_STRING, "", 0, smallsink, ""},
     {"x"}},
    {"parameter of flag type that takes a value",
     {OPT_PARAM, "z", "zz", "", 1, TYPE_FLAG, "", 0, &sink, ""},
     {"-z1"}},
};

TEST(ParseCommandLine, InconsistentTablesFailTheParse) {
    for (const InconsistentCase& c : kInconsistent) {
        SCOPED_TRACE(c.title);
        const OptionDef table[] = {c.row, {0, "", "-EOL-", "", 0, 0, "", 0, nullptr, ""}};
        std::vector<std::string> words{"prog"};
        words.insert(words.end(), c.args.begin(), c.args.end());
        cmdlinetest::Argv argv(words);
        testing::internal::CaptureStderr();
        EXPECT_EQ(ParseCommandLine(argv.argc(), argv.argv(), table), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "Inconsistent command line structure definition.\n");
    }
}

TEST(ParseCommandLineDeathTest, UnknownTypeWhileStoringDefaultsEndsTheProgram) {
    const OptionDef table[] = {
        {OPT_SWITCH, "a", "aa", "", 1, 4, "", 0, &sink, ""},
        {0, "", "-EOL-", "", 0, 0, "", 0, nullptr, ""},
    };
    EXPECT_EXIT(ApplyOptionDefaults(table), testing::ExitedWithCode(1),
                "^Inconsistent command line structure definition.\n$");
}

TEST(ParseCommandLineDeathTest, DefaultTooLongForItsTargetIsATableFault) {
    const OptionDef table[] = {
        {OPT_PARAM, "a", "aa", "", 1, TYPE_STRING, "toolong", 0, smallsink, "", sizeof smallsink},
        {0, "", "-EOL-", "", 0, 0, "", 0, nullptr, ""},
    };
    EXPECT_EXIT(ApplyOptionDefaults(table), testing::ExitedWithCode(1),
                "Inconsistent command line structure definition.");
}

TEST(FindArgument, FirstExactMatchOrZero) {
    cmdlinetest::Argv argv({"prog", "-bugs", "file", "-keys", "-bugs"});
    EXPECT_EQ(FindArgument(argv.argc(), argv.argv(), "-bugs"), 1);
    EXPECT_EQ(FindArgument(argv.argc(), argv.argv(), "-keys"), 3);
    EXPECT_EQ(FindArgument(argv.argc(), argv.argv(), "-BUGS"), 0);
    EXPECT_EQ(FindArgument(argv.argc(), argv.argv(), "-bug"), 0);
    // The program's own name is not an argument.
    EXPECT_EQ(FindArgument(argv.argc(), argv.argv(), "prog"), 0);
}

// Every branch of the row layout: parameter rows with "##", both names, an alsoText, the
// type words, a default, a name too long for the column, a hidden row.
TEST(PrintSynopsis, LaysOutTheTable) {
    int32_t i = 0;
    double d = 0;
    char s[8] = "";
    uint16_t f = 0;
    const OptionDef table[] = {
        {ARG_MANDATORY, "", "in", "", 1, TYPE_STRING, "", 0, s, "is read", sizeof s},
        {ARG_MANDATORY, "", "out", "", 1, TYPE_STRING, "", 0, s, "is written", sizeof s},
        {OPT_PARAM, "w", "width", "", 1, TYPE_INTEGER, "72", 0, &i, "Line width"},
        {OPT_PARAM, "", "ratio", "-q", 1, TYPE_REAL, "", 0, &d, "Scale"},
        {OPT_PARAM, "n", "name", "-N", 1, TYPE_STRING, "x", 0, s, "Name", sizeof s},
        {OPT_PARAM, "z", "zap", "", 1, 5, "", 0, &i, "Odd"},
        {OPT_SWITCH, "", "secret", "", 0, TYPE_FLAG, "", 0, &f, "Hidden"},
        {OPT_SWITCH, "", "verbosity-level", "", 1, TYPE_FLAG, "", 0, &f, "Talk more"},
        {OPT_SWITCH, "", "x", "-X and /X", 1, TYPE_FLAG, "", 0, &f, "Ex"},
        {0, "", "-EOL-", "", 0, 0, "", 0, nullptr, ""},
    };
    testing::internal::CaptureStdout();
    PrintSynopsis("prog", table);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Synopsis: prog [<in> <out>] [options]\n"
              "\n"
              "  where <in> is read,\n"
              "<out> is written.\n"
              "\n"
              "Options:\n"
              "\n"
              "  -w##    (same as -width##; ## is an integer value, default: 72)\n"
              "          Line width\n"
              "  -ratio##(same as -q; ## is a real number)\n"
              "          Scale\n"
              "  -n##    (same as -name## and -N; ## is a string, default: x)\n"
              "          Name\n"
              "  -z##    (same as -zap##; ## is an unknown value)\n"
              "          Odd\n"
              "  -verbosity-levelTalk more\n"
              "  -x      (same as -X and /X)\n"
              "          Ex\n"
              "\n"
              "Options may also start with a slash ('/')");
}

}  // namespace
