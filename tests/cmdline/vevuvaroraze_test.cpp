// Resolving what the user typed to one file, on real directories made for each case.
#include "cmdline/vevuvaroraze.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "cmdline/file_spec.h"
#include "cmdline/letter_match.h"
#include "cmdline/wildcard_match.h"
#include "display/console.h"
#include "pc/machine.h"
#include "support/keys.h"
#include "tests/cmdline/capture.h"
#include "tests/cmdline/scratch_dir.h"

namespace {

using cmdlinetest::ScratchDir;

// Keys as the BIOS delivers them: scan code << 8 | ASCII.

std::string Str(const char* owned) {
    // Null becomes the empty string, so a test that goes through Str cannot tell a null result
    // from "". EmptySpecFindsNothing and the last JoinPath checks compare the pointer itself for
    // that reason.
    std::string s = owned ? owned : "";
    // The caller owns the returned string and releases it with free, here after the copy is made.
    // free accepts null, so a lookup without a result needs no branch.
    std::free(const_cast<char*>(owned));
    return s;
}

// gtest builds a new fixture object for each test and each table case, so each starts with an
// empty directory and a fresh boot. Rounds of a loop inside one test share both: files and unread
// keys of one round are still there in the next.
class ResolveTest : public testing::Test {
protected:
    // The "threadsafe" style runs the binary again for the child, which would then make a scratch
    // directory under another name, and the path in its message would not match the pattern built
    // by the parent. With "fast" the child is a plain fork and sees the same path.
    void SetUp() override {
        pc::Boot(pc::Settings{.virtualclock = true}, "");
        // The children of the death tests use the parent's directory as it stands.
        GTEST_FLAG_SET(death_test_style, "fast");
    }
    // The flag belongs to the whole process, so it must not stay at "fast" for tests of other
    // fixtures that run later.
    void TearDown() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
    ScratchDir dir;
};

// One lookup at CONFIRM_LETTERS with all that it may leave behind: the result, the prompt on
// stdout and the messages on stderr. An empty expectation is checked as strictly as a filled one,
// so an unexpected prompt or message fails the case.
struct ResolveCase {
    // Also the source of the test's name, so two cases must not share a title: gtest refuses
    // duplicate parameter names.
    const char* title;
    std::vector<std::string> files;  // a trailing '/' makes a directory
    std::string spec;                // below the scratch directory
    // These are all in the queue before the prompt appears. With {KEY_N, KEY_ENTER} the prompt
    // answers on the first key and has to drop the second.
    std::vector<uint16_t> keys;      // the answers to the prompt
    std::string prompted;            // the candidate put to the user; empty: no prompt
    std::string result;              // below the scratch directory; empty: none
    std::string err;
};

// How close a name is decides whether it is asked about. "raedme.txt" is README.TXT with two
// neighbours swapped and is taken unasked. "rdme" finds all 4 of its letters there (100 per cent)
// and "readne.txt" 9 of 10 (90 per cent), so both are put to the user. "zzz" shares no letter with
// a.txt and finds nothing. The literal "ca\xC3\xA9" "f.txt" is in two pieces because a hex escape
// takes every hex digit that follows, and the f would become part of it.
const ResolveCase kResolveCases[] = {
    {"exact name keeps its case",
     {"ReadMe.txt", "README.TXT"},
     "ReadMe.txt",
     {},
     "",
     "ReadMe.txt",
     ""},
    {"exact lower-case name stays lower case",
     {"readme.txt"},
     "readme.txt",
     {},
     "",
     "readme.txt",
     ""},
    {"long name is not cut to 8.3",
     {"a-rather-long-file-name.markdown"},
     "a-rather-long-file-name.markdown",
     {},
     "",
     "a-rather-long-file-name.markdown",
     ""},
    {"swapped letters", {"README.TXT"}, "raedme.txt", {}, "", "README.TXT", ""},
    {"other case found under its own name", {"readme.txt"}, "README.TXT", {}, "", "readme.txt", ""},
    {"prefix", {"README.TXT"}, "readme", {}, "", "README.TXT", ""},
    // Names that differ only in case are the same name, as on DOS, before any loose pass.
    {"same name in another case before a swap",
     {"README.TXT", "RAEDME.TXT"},
     "raedme.txt",
     {},
     "",
     "RAEDME.TXT",
     ""},
    {"same name in another case before its swap",
     {"RAEDME.TXT", "README.TXT"},
     "readme.txt",
     {},
     "",
     "README.TXT",
     ""},
    {"folder in another case", {"DOCS/README"}, "docs/readme", {}, "", "DOCS/README", ""},
    {"folders in another case, then a swap",
     {"DOCS/Sub/README.TXT"},
     "docs/SUB/raedme.txt",
     {},
     "",
     "DOCS/Sub/README.TXT",
     ""},
    {"folder as typed wins over one in another case",
     {"docs/a.txt", "DOCS/README"},
     "docs/readme",
     {},
     "",
     "",
     ""},
    {"file of the folder's name is no folder",
     {"DOCS", "Docs/readme"},
     "docs/README",
     {},
     "",
     "Docs/readme",
     ""},
    {"wildcard extension", {"notes.txt", "a.doc"}, "*.TXT", {}, "", "notes.txt", ""},
    {"wildcard without extension finds one with",
     {"readme.txt"},
     "READ*",
     {},
     "",
     "readme.txt",
     ""},
    {"question mark at the end stands for nothing",
     {"notes.txt"},
     "notes?.txt",
     {},
     "",
     "notes.txt",
     ""},
    {"star dot takes only a name without dot", {"a.txt", "Makefile"}, "*.", {}, "", "Makefile", ""},
    {"trailing slash opens the first file there",
     {"docs/Makefile"},
     "docs/",
     {},
     "",
     "docs/Makefile",
     ""},
    {"wildcard passes over directories", {"sub.txt/", "b.txt"}, "*.txt", {}, "", "b.txt", ""},
    {"all letters, answered y", {"README.TXT"}, "rdme", {KEY_Y}, "README.TXT", "README.TXT", ""},
    {"all letters, Enter means yes",
     {"README.TXT"},
     "rdme",
     {KEY_ENTER},
     "README.TXT",
     "README.TXT",
     ""},
    {"80 per cent, answered n", {"README.TXT"}, "readne.txt", {KEY_N}, "README.TXT", "", ""},
    {"80 per cent, answered N", {"README.TXT"}, "readne.txt", {KEY_SHIFT_N}, "README.TXT", "", ""},
    {"80 per cent, answered Esc", {"README.TXT"}, "readne.txt", {KEY_ESC}, "README.TXT", "", ""},
    {"answer typed as a line",
     {"README.TXT"},
     "readne.txt",
     {KEY_N, KEY_ENTER},
     "README.TXT",
     "",
     ""},
    {"80 per cent, an arrow key means yes",
     {"README.TXT"},
     "readne.txt",
     {KEY_UP},
     "README.TXT",
     "README.TXT",
     ""},
    {"directory name finds the file beside it",
     {"docs/", "docs/inner.txt", "docs.txt"},
     "docs",
     {},
     "",
     "docs.txt",
     ""},
    {"a directory alone never qualifies", {"docs/"}, "docs", {}, "", "", ""},
    {"nothing close", {"a.txt"}, "zzz", {}, "", "", ""},
    {"directory part that does not exist",
     {},
     "missing/x.txt",
     {},
     "",
     "",
     "zIdoza: No such file or directory\n"},
    {"directory part that is a file",
     {"plain.txt"},
     "plain.txt/x",
     {},
     "",
     "",
     "vexo (unknown error): Not a directory\n"},
    {"character above 127 through the upper-case map",
     {"\x90TUDE.TXT"},
     "\x82tude.txt",
     {},
     "",
     "\x90TUDE.TXT",
     ""},
    {"UTF-8 name by its prefix",
     {"r\xC3\xA9sum\xC3\xA9.txt"},
     "r\xC3\xA9sum\xC3\xA9",
     {},
     "",
     "r\xC3\xA9sum\xC3\xA9.txt",
     ""},
    // A UTF-8 letter is one letter to every pass, upper and lower case alike.
    {"UTF-8 letters found without regard to case",
     {"CAF\xC3\x89.TXT"},
     "caf\xC3\xA9.txt",
     {},
     "",
     "CAF\xC3\x89.TXT",
     ""},
    {"a UTF-8 letter swapped with its neighbour",
     {"caf\xC3\xA9.txt"},
     "ca\xC3\xA9"
     "f.txt",
     {},
     "",
     "caf\xC3\xA9.txt",
     ""},
    {"UTF-8 letters all there, put to the user",
     {"\xC3\xA9t\xC3\xA9.txt"},
     "t\xC3\xA9\xC3\xA9",
     {'y'},
     "\xC3\xA9t\xC3\xA9.txt",
     "\xC3\xA9t\xC3\xA9.txt",
     ""},
    {"a DOS wildcard takes a UTF-8 letter for one question mark",
     {"caf\xC3\xA9.txt"},
     "caf?.txt",
     {},
     "",
     "caf\xC3\xA9.txt",
     ""},
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ResolveCase. Without it a failure would print the bytes of the struct.
void PrintTo(const ResolveCase& c, std::ostream* os) {
    *os << c.title;
}

// WithParamInterface adds just the parameter. TestWithParam would bring in a second testing::Test
// beside the one from ResolveTest.
class ResolveCaseTest : public ResolveTest, public testing::WithParamInterface<ResolveCase> {};

// The order is fixed: files, then keys, then the call, then the end of both captures, then the
// checks.
TEST_P(ResolveCaseTest, FindsAsExpected) {
    const ResolveCase& c = GetParam();
    for (const std::string& f : c.files) dir.Add(f);
    // The call does not return until its prompt is answered, and the test cannot type meanwhile,
    // so the keys go in first.
    for (uint16_t k : c.keys) pc::PushKey(k);

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const std::string result = Str(Vevuvaroraze((dir / c.spec).c_str(), "vexo", CONFIRM_LETTERS));
    // Both captures end before the first check, so that gtest's own failure report does not go
    // into the captured text.
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();

    // An empty result is compared with "" and not with dir / "", which would be the directory's
    // path with a slash at the end.
    EXPECT_EQ(result, c.result.empty() ? "" : dir / c.result);
    // The prompt names the candidate by its full path, and its line ends the same way whichever
    // key answered it.
    EXPECT_EQ(out,
              c.prompted.empty() ? "" : "vexo: CORRECT?> \"" + (dir / c.prompted) + "\" (Y/n) \n");
    EXPECT_EQ(err, c.err);
    // The answer, extended keys with their scan code, is taken; nothing is left for the viewer.
    EXPECT_FALSE(kbhit());
}

INSTANTIATE_TEST_SUITE_P(Cases, ResolveCaseTest, testing::ValuesIn(kResolveCases),
                         [](const testing::TestParamInfo<ResolveCase>& param) {
                             // gtest allows only letters, digits and underscores in a test name,
                             // while the titles hold spaces and commas.
                             return cmdlinetest::TestName(param.param.title);
                         });

// The result carries no directory part either: "README.TXT", not "./README.TXT". The program name
// may be null here because a swap is not asked about at CONFIRM_LETTERS, so no prompt has to show
// it.
TEST_F(ResolveTest, SpecWithoutDirectoryListsTheCurrentOne) {
    dir.Add("README.TXT");
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    const std::string result = Str(Vevuvaroraze("raedme.txt", nullptr, CONFIRM_LETTERS));
    // The working directory belongs to the whole process. It is put back before the result is
    // checked and before the fixture removes the scratch directory.
    ASSERT_EQ(chdir(old), 0);
    EXPECT_EQ(result, "README.TXT");
}

TEST_F(ResolveTest, EntryWhoseStatusFailsIsReportedAndPassedOver) {
    // The link's target does not exist, so the directory lists the name, but a status call that
    // follows the link fails with "No such file or directory".
    ASSERT_EQ(symlink((dir / "nowhere").c_str(), (dir / "readme.txt").c_str()), 0);
    testing::internal::CaptureStderr();
    const std::string result =
        Str(Vevuvaroraze((dir / "raedme.txt").c_str(), "vexo", CONFIRM_LETTERS));
    // Passes 1, 4 and 5 each look at it; the wildcard pass does not stop at it. It is said
    // once, by name.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "zIdoza: " + (dir / "readme.txt") + ": No such file or directory\n");
    EXPECT_EQ(result, "");
}

// A folder of many dangling links: a few of them are named, then one line for the rest, instead
// of a line for each in each pass.
TEST_F(ResolveTest, ManyEntriesWhoseStatusFailsTakeAFewLines) {
    // The names are like "readme0.txt" to "readme999.txt", and none of them leads to a file.
    for (int i = 0; i < 1000; ++i) {
        const std::string link = dir / ("readme" + std::to_string(i) + ".txt");
        ASSERT_EQ(symlink((dir / "nowhere").c_str(), link.c_str()), 0);
    }
    testing::internal::CaptureStderr();
    const std::string result =
        Str(Vevuvaroraze((dir / "raedme.txt").c_str(), "vexo", CONFIRM_LETTERS));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, "");
    std::vector<std::string> lines;
    // Cuts the text at its newlines. For "a\nb\n" the first round takes "a" and moves to 2, the
    // second takes "b" and moves to 4, where no newline is left. A tail without a newline would
    // not be counted.
    for (size_t at = 0, end; (end = err.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(err.substr(at, end - at));
    // Three named entries and the closing line. This is an ASSERT because the checks below index
    // lines[0] to lines[3].
    ASSERT_EQ(lines.size(), 4u) << err;
    for (size_t i = 0; i < 3; ++i) {
        // rfind with position 0 looks at the start alone, so this is a test for a prefix. Which
        // three links get named depends on the directory's order, so the file name is left open.
        EXPECT_EQ(lines[i].rfind("zIdoza: " + dir.path(), 0), 0u) << lines[i];
        EXPECT_NE(lines[i].find(": No such file or directory"), std::string::npos) << lines[i];
    }
    EXPECT_EQ(lines[3], "zIdoza: more entries that cannot be looked at are not named");
}

// A higher level asks about closer matches. CONFIRM_NONE takes even "rdme" unasked,
// CONFIRM_LETTERS asks about it, CONFIRM_SEARCH asks about the swap too, and CONFIRM_ALL asks even
// about the exact name. A name that differs only in case is treated like the exact one at both
// levels tried.
TEST_F(ResolveTest, LevelsDecideWhatIsConfirmed) {
    dir.Add("README.TXT");
    struct {
        std::string spec;
        uint16_t level;
        bool asks;
    } cases[] = {
        {"README.TXT", CONFIRM_SEARCH, false},  {"README.TXT", CONFIRM_ALL, true},
        {"raedme.txt", CONFIRM_LETTERS, false}, {"raedme.txt", CONFIRM_SEARCH, true},
        {"rdme", CONFIRM_NONE, false},          {"rdme", CONFIRM_LETTERS, true},
        {"readme.txt", CONFIRM_SEARCH, false},  {"readme.txt", CONFIRM_ALL, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spec + " at level " + std::to_string(c.level));
        // Pushed only where a prompt is expected; a key that nobody reads would answer the prompt
        // of a later round.
        if (c.asks) pc::PushKey(KEY_N);
        testing::internal::CaptureStdout();
        const std::string result = Str(Vevuvaroraze((dir / c.spec).c_str(), "p", c.level));
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.empty(), !c.asks) << out;
        // An asked candidate is declined with N and gives nothing, an unasked one is taken, so an
        // empty result has to go with a prompt.
        EXPECT_EQ(result.empty(), c.asks);
    }
}

// Ninety names whose digits, swapped, name another: each typed in lower case opens its own
// file, whatever order the directory delivers them in.
TEST_F(ResolveTest, EveryNameInAnotherCaseOpensItsOwnFile) {
    // All the files exist before the first lookup, so "log12.txt" meets both LOG12.TXT, the same
    // name in another case, and LOG21.TXT, its swap. A search that took the first near name it met
    // would open the wrong one whenever LOG21.TXT is listed first.
    for (int i = 10; i <= 99; ++i) dir.Add("LOG" + std::to_string(i) + ".TXT");
    for (int i = 10; i <= 99; ++i) {
        const std::string n = std::to_string(i);
        SCOPED_TRACE("log" + n + ".txt");
        testing::internal::CaptureStdout();
        const std::string result =
            Str(Vevuvaroraze((dir / ("log" + n + ".txt")).c_str(), "vexo", CONFIRM_LETTERS));
        // No prompt may appear: the swapped neighbour does not count as a second candidate.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(result, dir / ("LOG" + n + ".TXT"));
    }
}

// Keys for prompts that come one after the other: each is typed a frame after the one before,
// since a prompt drops what was typed beside its answer.
void AnswerInTurn(std::initializer_list<uint16_t> keys) {
    // Call this right before the lookup. If the counter stands at 7, {KEY_N, KEY_Y} arrive at
    // frames 8 and 9, while the lookup waits at its prompts. Each key is captured by value, since
    // this function has returned by then.
    uint64_t frame = pc::FrameCount();
    for (uint16_t k : keys) pc::ScheduleAt(++frame, [k] { pc::PushKey(k); });
}

// The program name is fixed, so a lookup checked against this must be given "vexo".
std::string Prompt(const std::string& path) {
    return "vexo: CORRECT?> \"" + path + "\" (Y/n) \n";
}

// a.txt and A.TXT: typed as one of them, that one; typed as neither, each is put to the user in
// the directory's order until one is taken.
TEST_F(ResolveTest, SeveralNamesInAnotherCaseAreAskedInTurn) {
    // Needs a file system that tells case apart; otherwise both calls would write the same file.
    dir.Add("a.txt");
    dir.Add("A.TXT");
    for (const char* typed : {"a.txt", "A.TXT"}) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(Str(Vevuvaroraze((dir / typed).c_str(), "vexo", CONFIRM_LETTERS)), dir / typed);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }

    // "A.txt" equals both names but for case and neither of them exactly, so the first is declined
    // and the second taken.
    AnswerInTurn({KEY_N, KEY_Y});
    testing::internal::CaptureStdout();
    const std::string taken = Str(Vevuvaroraze((dir / "A.txt").c_str(), "vexo", CONFIRM_LETTERS));
    const std::string out = testing::internal::GetCapturedStdout();
    // The directory's order is not known beforehand, so the declined name is worked out as the one
    // that was not taken. Were the result something else, the check of taken below would show it.
    const std::string declined = taken == dir / "a.txt" ? dir / "A.TXT" : dir / "a.txt";
    EXPECT_EQ(out, Prompt(declined) + Prompt(taken));
    EXPECT_TRUE(taken == dir / "a.txt" || taken == dir / "A.TXT") << taken;

    AnswerInTurn({KEY_N, KEY_ESC});
    testing::internal::CaptureStdout();
    EXPECT_EQ(Str(Vevuvaroraze((dir / "A.txt").c_str(), "vexo", CONFIRM_LETTERS)), "");
    // Both paths have the same length, so an equal size means two prompts again, in whichever
    // order they came.
    EXPECT_EQ(testing::internal::GetCapturedStdout().size(), out.size());
    EXPECT_FALSE(kbhit());
}

// Two folders that differ only in case: the file found in the first is put to the user, never
// taken unasked.
TEST_F(ResolveTest, FolderOfSeveralCasesIsConfirmed) {
    // "docs" equals both folders but for case, and "readme" is exact in both, so the folder alone
    // is the reason for the prompt. With just one such folder the table above expects no question.
    dir.Add("Docs/readme");
    dir.Add("DOCS/readme");
    pc::PushKey(KEY_Y);
    testing::internal::CaptureStdout();
    const std::string taken =
        Str(Vevuvaroraze((dir / "docs/readme").c_str(), "vexo", CONFIRM_LETTERS));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), Prompt(taken));
    EXPECT_TRUE(taken == dir / "Docs/readme" || taken == dir / "DOCS/readme") << taken;
}

// The pointers are compared directly, since Str would also accept an empty string in place of
// null.
TEST_F(ResolveTest, EmptySpecFindsNothing) {
    EXPECT_EQ(Vevuvaroraze("", "vexo", CONFIRM_LETTERS), nullptr);
    EXPECT_EQ(Vevuvaroraze(nullptr, "vexo", CONFIRM_LETTERS), nullptr);
}

// ---- The tests behind the passes ------------------------------------------------------------

TEST(LetterCoverage, CountsEachTypedCharacterOnce) {
    // The longest accepted text is 256 characters; 257 on either side gives -1. The table keeps
    // pointers into these strings, so they must outlive it.
    const std::string c256(256, 'x'), c257(257, 'x');
    struct {
        const char* pattern;
        const char* name;
        // The share of the pattern's characters that find a partner of their own in the name, in
        // per cent, rounded down. "AAB" in "AB" pairs one A and the B: 2 of 3, so 66. Letters left
        // over in the name cost nothing, as "AB" in "AABB" shows. An empty side gives -1, not 0.
        int16_t coverage;
    } cases[] = {
        {"README", "README.TXT", 100},
        {"READNE.TXT", "README.TXT", 90},
        {"AAB", "AB", 66},  // the second A finds no partner
        {"AB", "AABB", 100},
        {"", "A", -1},
        {"A", "", -1},
        {c256.c_str(), c256.c_str(), 100},
        {c257.c_str(), "x", -1},
        {"x", c257.c_str(), -1},
        {"\x82\x82", "\x82", 50},  // characters above 127 by their unsigned value
        {"\xFF", "\xFF", 100},
    };
    for (const auto& c : cases) {
        // Cut to 20 characters, so that the long strings do not fill the report.
        SCOPED_TRACE(std::string(c.pattern).substr(0, 20) + " in " +
                     std::string(c.name).substr(0, 20));
        EXPECT_EQ(LetterCoverage(c.pattern, c.name), c.coverage);
    }
}

// A character out of its place is a miss, and it must still be found within window places. "ABDC"
// against "ABCD" has D and C one place off: two misses, just allowed. "ABC" against "ABCD" fails
// by its length.
TEST(NearlyEqual, NeighbouringPlacesWithinTheMisses) {
    struct {
        const char* a;
        const char* b;
        // With both at 0 neither limit applies, so "ADCB" equals "ABCD".
        int window, misses;
        uint16_t equal;
    } cases[] = {
        {"ABCD", "ABCD", 1, 2, 1}, {"ABDC", "ABCD", 1, 2, 1},
        {"ACBD", "ABCD", 1, 2, 1}, {"BADC", "ABCD", 1, 2, 0},  // two swaps: four misses
        {"ADCB", "ABCD", 1, 2, 0},                             // D two places away
        {"ADCB", "ABCD", 0, 0, 1},                             // anywhere, any number of misses
        {"BACD", "ABCD", 1, 1, 0},                             // a swap costs two
        {"ABC", "ABCD", 1, 2, 0},  {"", "", 1, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(NearlyEqual(c.a, c.b, c.window, c.misses), c.equal);
    }
}

// "READ*" does not match "readme.txt" here, though the resolver finds that file for the same
// pattern, so the tolerance for a missing extension lies outside WildcardMatch.
TEST(WildcardMatch, DosMeaningWithoutRegardToCase) {
    // Two hundred a's and no b, for the pattern with many stars. A matcher that tried every way to
    // share the a's among the stars would practically never finish.
    const std::string as(200, 'a');
    struct {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.*", "Makefile", true},
        {"*.*", "a.b", true},
        {"*.*", ".bashrc", true},
        {"*.", "Makefile", true},
        {"*.", "a.txt", false},
        {"*.TXT", "notes.txt", true},
        {"READ*.*", "readme.txt", true},
        {"READ*", "readme.txt", false},  // no extension in the pattern: none in the name
        {"README", "readme", true},
        {"README", "readme.txt", false},
        {"NOTE?.TXT", "notes.txt", true},
        {"NOTES?.TXT", "notes.txt", true},
        {"NOTES??", "notes", true},
        {"A?B", "AB", false},  // '?' stands for nothing only at the end
        {"*.gz", "x.tar.gz", true},
        {"*.tar.gz", "x.TAR.GZ", true},
        {"a*b.txt", "axxb.txt", true},
        {"a*b.txt", "axxc.txt", false},
        {"\x82*", "\x90TUDE", true},  // code page 437 é and É
        {"*a*a*a*a*a*a*a*a*a*a*b", as.c_str(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + std::string(c.name).substr(0, 20));
        EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match);
    }
}

// A null or empty directory adds nothing, not even a slash, which would turn "f" into a path from
// the root. Without a file name there is no path, and the result is null.
TEST(JoinPath, SlashOnlyWhereNeeded) {
    EXPECT_EQ(Str(JoinPath("dir", "f")), "dir/f");
    EXPECT_EQ(Str(JoinPath("dir/", "f")), "dir/f");
    EXPECT_EQ(Str(JoinPath("", "f")), "f");
    EXPECT_EQ(Str(JoinPath(nullptr, "f")), "f");
    EXPECT_EQ(JoinPath("dir", ""), nullptr);
    EXPECT_EQ(JoinPath("dir", nullptr), nullptr);
}

// ---- CheckFileSpec: the record for the rest of the program, or the end ------------------------

TEST_F(ResolveTest, CheckFileSpecFillsTheRecord) {
    dir.Add("sub/notes.txt", "twelve bytes");
    ResolvedFile f;
    // Filled with a value that is not zero, so that a field CheckFileSpec leaves unset does not
    // pass for an empty one.
    std::memset(&f, 0x55, sizeof f);
    // The spec lacks the extension, so the record must hold the name that was found and not the
    // one typed. dir keeps its slash, so that dir followed by an uncut name is the path.
    CheckFileSpec(&f, (dir / "sub/notes").c_str());
    EXPECT_EQ(std::string(f.path), dir / "sub/notes.txt");
    EXPECT_EQ(std::string(f.dir), dir / "sub/");
    EXPECT_STREQ(f.name, "notes.txt");
    EXPECT_EQ(f.size, 12);
    EXPECT_EQ(f.handle, 0);
}

// Twelve cells hold a full 8.3 name (8 + 1 + 3). A longer one keeps its first 11 characters and
// gets '~': "abcdefghijklm" has 13 and becomes "abcdefghijk~". The length is taken after
// conversion: six \xC3\xA9 and ".txt" are 16 bytes but 10 characters and stay whole. A wide
// character takes two cells, so two of them give four \xFE.
TEST_F(ResolveTest, ShownNameFitsTheStatusLine) {
    struct {
        const char* file;
        const char* shown;
    } cases[] = {
        {"notes.txt", "notes.txt"},
        {"Makefile", "Makefile"},  // a name without extension shows without a dot
        {"GPL-3", "GPL-3"},
        {"abcdefgh.txt", "abcdefgh.txt"},
        {"abcdefghijkl", "abcdefghijkl"},
        {"abcdefghijklm", "abcdefghijk~"},
        {"a-rather-long-file-name.markdown", "a-rather-lo~"},
        {".profile", ".profile"},
        // In the PC's characters, counted as characters: one cell each.
        {"caf\xC3\xA9.txt", "caf\x82.txt"},
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9.txt", "\x82\x82\x82\x82\x82\x82.txt"},
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9.txt",
         "\x82\x82\x82\x82\x82\x82\x82\x82\x82.t~"},
        {"\xE6\x97\xA5\xE6\x9C\xAC.txt", "\xFE\xFE\xFE\xFE.txt"},  // wide, and the PC lacks them
        {"cafe\xCC\x81 \xE2\x80\x9Cq\xE2\x80\x9D", "cafe \"q\""},  // a mark, look-alikes
        {"caf\xE9.txt", "caf\xE9.txt"},                            // a byte of no UTF-8 character
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Earlier files stay in the directory, so this also relies on the exact name winning over
        // similar ones.
        dir.Add(c.file);
        ResolvedFile f;
        CheckFileSpec(&f, (dir / c.file).c_str());
        EXPECT_STREQ(f.name, c.shown);
        // The shown name has one byte for each cell, so strlen counts cells.
        EXPECT_LE(std::strlen(f.name), 12u);
    }
}

// A null spec is no error: the call returns with an empty record, whereas a spec that finds
// nothing ends the program.
TEST_F(ResolveTest, NullSpecGivesAnEmptyRecord) {
    ResolvedFile f;
    std::memset(&f, 0x55, sizeof f);
    CheckFileSpec(&f, nullptr);
    EXPECT_STREQ(f.path, "");
    EXPECT_STREQ(f.name, "");
    EXPECT_STREQ(f.dir, "");
    EXPECT_EQ(f.size, 0);
    EXPECT_EQ(f.handle, 0);
}

TEST_F(ResolveTest, NoFileFoundEndsTheProgram) {
    dir.Add("a.txt");
    ResolvedFile f;
    const std::string spec = dir / "zzz";
    // The call runs in a child, so its exit leaves this test running. The pattern is anchored at
    // both ends: the message must be all of stderr. The spec goes in as part of a regular
    // expression, so file names here should hold no special characters besides the dot.
    EXPECT_EXIT(CheckFileSpec(&f, spec.c_str()), testing::ExitedWithCode(1),
                "^vexo: Unable to find a file matching \"" + spec + "\".\n$");
}

TEST_F(ResolveTest, DeclinedCandidateEndsTheProgram) {
    dir.Add("README.TXT");
    ResolvedFile f;
    const std::string spec = dir / "readne.txt";
    // The key is pushed inside the statement, so it lands in the child's keyboard and the parent's
    // queue stays empty for the next round. The prompt goes to stdout, which the pattern does not
    // look at.
    for (uint16_t key : {KEY_N, KEY_ESC}) {
        EXPECT_EXIT(
            {
                pc::PushKey(key);
                CheckFileSpec(&f, spec.c_str());
            },
            testing::ExitedWithCode(1),
            "^vexo: Unable to find a file matching \"" + spec + "\".\n$");
    }
}

// Two messages in this order: the lookup reports why the directory cannot be listed, then
// CheckFileSpec says that nothing was found.
TEST_F(ResolveTest, UnlistableDirectoryEndsTheProgram) {
    ResolvedFile f;
    const std::string spec = dir / "missing/readme.txt";
    EXPECT_EXIT(CheckFileSpec(&f, spec.c_str()), testing::ExitedWithCode(1),
                "^zIdoza: No such file or directory\n"
                "vexo: Unable to find a file matching \"" +
                    spec + "\".\n$");
}

TEST_F(ResolveTest, SomethingOtherThanARegularFileEndsTheProgram) {
    // The fifo is found by its exact name, so the message differs from the one for no match. It
    // has no writer, and a plain open for reading would wait for one and hang the test.
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    ResolvedFile f;
    const std::string spec = dir / "fifo";
    EXPECT_EXIT(CheckFileSpec(&f, spec.c_str()), testing::ExitedWithCode(1),
                "^vexo: '" + spec + "' does not match a regular file.\n$");
}

}  // namespace
