// The arguments pagers take beside one file name: start commands anywhere, further names.
#include "cmdline/pager_args.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cmdline/capture.h"

namespace {

// Runs TakePagerArguments over a table of command lines and compares what it leaves in the
// argument vector, what it stores in ProgramOptions and what it prints to stderr. Each row becomes
// one test of its own, named after its title. A test builds a fresh argument vector and zeroed
// options, so no row depends on another.
struct PagerArgsCase {
    const char* title;
    std::vector<std::string> args;  // after the program name
    // In order and without the program name; a "--" stays in it, since the option table has to see
    // it too.
    std::vector<std::string> kept;  // what the option table gets
    uint8_t kind;
    // Compared for START_LINE rows only, as pattern is for START_MATCH rows; elsewhere the 0 or ""
    // is just a filler.
    int32_t line;
    std::string pattern;
    std::vector<std::string> more;
    // The whole of stderr, so "" demands that nothing is printed.
    std::string err;
};

const PagerArgsCase kCases[] = {
    {"nothing of a pager's", {"a.txt", "-wc"}, {"a.txt", "-wc"}, START_FIRST_PAGE, 0, "", {}, ""},
    {"+N before the name", {"+12", "a.txt"}, {"a.txt"}, START_LINE, 12, "", {}, ""},
    {"+N after an option", {"a.txt", "-wc", "+12"}, {"a.txt", "-wc"}, START_LINE, 12, "", {}, ""},
    {"+G before a path from /",
     {"+G", "/var/log/dpkg.log"},
     {"/var/log/dpkg.log"},
     START_END,
     0,
     "",
     {},
     ""},
    {"+ alone", {"a.txt", "+"}, {"a.txt"}, START_END, 0, "", {}, ""},
    {"+/pattern", {"+/two words", "a.txt"}, {"a.txt"}, START_MATCH, 0, "two words", {}, ""},
    {"the last start command wins", {"+5", "a.txt", "+G"}, {"a.txt"}, START_END, 0, "", {}, ""},
    {"an unknown start command",
     {"a.txt", "+x"},
     {"a.txt"},
     START_FIRST_PAGE,
     0,
     "",
     {},
     "vexo: Unknown start command: +x\n"},
    {"several names",
     {"a.txt", "b.txt", "-wc", "c.txt"},
     {"a.txt", "-wc"},
     START_FIRST_PAGE,
     0,
     "",
     {"b.txt", "c.txt"},
     ""},
    {"a further path from / is a name",
     {"a.txt", "/var/log/syslog", "/wc"},
     {"a.txt", "/wc"},
     START_FIRST_PAGE,
     0,
     "",
     {"/var/log/syslog"},
     ""},
    {"an option from / before the name stays one",
     {"/wc", "a.txt"},
     {"/wc", "a.txt"},
     START_FIRST_PAGE,
     0,
     "",
     {},
     ""},
    {"after -- every argument is a name",
     {"--", "-a.txt", "-b.txt"},
     {"--", "-a.txt"},
     START_FIRST_PAGE,
     0,
     "",
     {"-b.txt"},
     ""},
    {"+ after -- is a name",
     {"a.txt", "--", "+5"},
     {"a.txt", "--"},
     START_FIRST_PAGE,
     0,
     "",
     {"+5"},
     ""},
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of
// PagerArgsCase.
void PrintTo(const PagerArgsCase& c, std::ostream* os) {
    *os << c.title;
}

class PagerArgsTest : public testing::TestWithParam<PagerArgsCase> {};

TEST_P(PagerArgsTest, TakesWhatIsAPagersAndKeepsTheRest) {
    const PagerArgsCase& c = GetParam();
    std::vector<std::string> words{"vexo"};
    words.insert(words.end(), c.args.begin(), c.args.end());
    cmdlinetest::Argv argv(words);
    ProgramOptions o{};
    testing::internal::CaptureStderr();
    // The vector is shortened in place: argv.argc() still gives the old count, so the checks below
    // go by the returned one.
    const int argc = TakePagerArguments(argv.argc(), argv.argv(), &o);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err);
    std::vector<std::string> kept;
    for (int i = 1; i < argc; ++i) kept.emplace_back(argv.argv()[i]);
    EXPECT_EQ(kept, c.kept);
    // The shortened vector must end in a null pointer as main's does: {"vexo", "+12", "a.txt"}
    // goes from 3 to 2, so argv[2] is null.
    EXPECT_EQ(argv.argv()[argc], nullptr);
    EXPECT_EQ(o.start.kind, c.kind);
    if (c.kind == START_LINE) {
        EXPECT_EQ(o.start.line, c.line);
    }
    if (c.kind == START_MATCH) {
        EXPECT_EQ(std::string(o.start.pattern), c.pattern);
    }
    std::vector<std::string> more;
    for (int i = 0; i < o.morefiles; ++i) more.emplace_back(o.morenames[i]);
    EXPECT_EQ(more, c.more);
}

INSTANTIATE_TEST_SUITE_P(Cases, PagerArgsTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<PagerArgsCase>& param) {
                             // Titles must still differ once punctuation has become '_', because
                             // gtest rejects duplicate names in a suite.
                             return cmdlinetest::TestName(param.param.title);
                         });

}  // namespace
