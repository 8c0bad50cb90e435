// What the command line makes of the program: the listings byte for byte with their exit
// codes, which of them wins, the options handed to the viewer, pipe mode.
#include "cmdline/program_options.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "base/program_state.h"
#include "cmdline/listings.h"
#include "cmdline/pipe_input.h"
#include "display/console.h"
#include "display/palette.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "tests/cmdline/capture.h"
#include "tests/cmdline/scratch_dir.h"

namespace {

using cmdlinetest::ReadWholeFile;
using cmdlinetest::ScratchDir;

// The listings as a UTF-8 terminal shows them: the version is 1.14 with a beta sign (code page
// 437 0xE1) and a superscript two (0xFD).
const std::string kHelpListing =
    "vexo 1.14\u00DF\u00B2  Special FX DOS text file viewer  Provided as is, without warranty.\n"
    "Synopsis: vexo [<filename>] [options]\n"
    "\n"
    "  where <filename> is the file to be displayed.\n"
    "\n"
    "Options:\n"
    "\n"
    "  -?      (same as -help and -h)\n"
    "          Show this complete list of command line options\n"
    "  -bugs   Display a listing of known bugs and planned future enhancements\n"
    "  -keys   Show a table giving ALL key commands supported within vexo.\n"
    "  -p      (same as -pipe)\n"
    "          Take input from stdin (this doesn't work, so DON'T do it)\n"
    "  -wc     (same as -colwrap)\n"
    "          Automatically break lines longer than your screen width\n"
    "  -ww     (same as -wordwrap)\n"
    "          Like -wc, but tries not to rip a word apart (word wrap)\n"
    "  -cp437  Show every byte as its code page 437 character, even UTF-8 text\n"
    "  -utf8   Read the text as UTF-8 (the default when it looks like UTF-8)\n"
    "  -R      (same as -colour)\n"
    "          Show a file's colour escapes and overstrikes as colours, as piped\n"
    "  -plain  Show escapes and overstrikes as control characters, even when piped\n"
    "\n"
    "Options may also start with a slash ('/'). If you specify -?, -bugs, -keys or\n"
    "-pipe, you don't need to give any other arguments (like a filename). If part\n"
    "of this list has scrolled out of your view, please use \"vexo -? | more\" to view\n"
    "all of it page by page.\n"
    "Before or after the file name, +N opens it at line N, +G (or +) at its end\n"
    "and +/pattern at the first match. Further file names are viewed in turn: :n\n"
    "shows the next, :p the previous, each where it was left.\n";

std::string Rule() {
    std::string r = "   ";
    for (int i = 0; i < 68; ++i) r += "\u2500";  // code page 437 0xC4
    return r + "\n";
}

const std::string kKeysListing =
    "vexo 1.14\u00DF\u00B2 - Complete List of Key Commands Supported by the Viewer\n"
    "\n"
    "     Code->Cmd        Key :  Description            Features\n" +
    Rule() +
    "    [0:48]->01     Arrow↑ :  Scroll Up              (animated)\n"
    "    [0:50]->02     Arrow↓ :  Scroll Down            (animated)\n"
    "    [0:4d]->11    Arrow-> :  Scroll Right           (animated)\n"
    "    [0:4b]->12    Arrow<- :  Scroll Left            (animated)\n"
    "    [0:74]->18    Ctrl--> :  Scroll Right Fast      (animated)\n"
    "    [0:73]->19    Ctrl-<- :  Scroll Left Fast       (animated)\n"
    "    [0:47]->13       Home :  Beginning of Lines     (animated, in help)\n"
    "    [0:4f]->20        End :  End of Lines           (animated, in help)\n"
    "    [0:49]->03       PgUp :  Page Up                (in help)\n"
    "    [0:84]->05  Ctrl-PgUp :  Beginning of Text      (in help)\n"
    "    [0:51]->04       PgDn :  Page Down              (in help)\n"
    "    [0:76]->06  Ctrl-PgDn :  End of Text            (in help)\n"
    "    [0:75]->06   Ctrl-End :  End of Text            \n"
    "    [0:77]->05  Ctrl-Home :  Beginning of Text      \n"
    "    [0:41]->09         F7 :  Search                 (animated, in help)\n"
    "    [-:13]->09     Ctrl-S :  Search                 (animated)\n"
    "    [0:3d]->10         F3 :  Search Again           (animated, in help)\n"
    "    [-:17]->10     Ctrl-W :  Search Again           (animated)\n"
    "    [0:3b]->08         F1 :  Commands Overview      (animated)\n"
    "    [-:2a]->16     Gray * :  (De-)Activate Anim     (in help)\n"
    "    [-:2f]->17     Gray / :  Switch Anim Dir        (in help)\n"
    "    [-:2b]->14     Gray + :  Accelerate Anim        (in help)\n"
    "    [-:2d]->15     Gray - :  Decelerate Anim        (in help)\n"
    "    [-:1b]->07        Esc :  Exit Viewer            (in help)\n"
    "    [-:6b]->01          k :  Scroll Up              (animated)\n"
    "    [-:6a]->02          j :  Scroll Down            (animated)\n"
    "    [-:6c]->11          l :  Scroll Right           (animated)\n"
    "    [-:68]->12          h :  Scroll Left            (animated)\n"
    "    [-:02]->03     Ctrl-B :  Page Up                \n"
    "    [-:06]->04     Ctrl-F :  Page Down              \n"
    "    [-:71]->23          q :  Quit at Once           \n"
    "    [-:51]->23          Q :  Quit at Once           \n"
    "    [-:20]->04      Space :  Page Down              \n"
    "    [-:62]->03          b :  Page Up                \n"
    "    [-:67]->05          g :  Beginning of Text      \n"
    "    [-:3c]->05          < :  Beginning of Text      \n"
    "    [-:47]->24          G :  Last Screenful         \n"
    "    [-:3e]->24          > :  Last Screenful         \n"
    "    [-:6e]->10          n :  Search Again           (animated)\n"
    "    [-:3f]->21          ? :  Search Backward        (animated)\n"
    "    [-:4e]->22          N :  Search Other Way       (animated)\n"
    "    [-:64]->25          d :  Half Page Down         \n"
    "    [-:75]->26          u :  Half Page Up           \n"
    "    [-:0d]->02      Enter :  Scroll Down            (animated)\n"
    "    [-:65]->02          e :  Scroll Down            (animated)\n"
    "    [-:79]->01          y :  Scroll Up              (animated)\n"
    "    [-:3a]->27      :n :p :  Next/Previous File     \n"
    "    [-:46]->28          F :  Follow the File        \n"
    "\n"
    "Outside the auto-scroll, / (Gray /) opens the search forward.\n"
    "\n"
    "If part of this list has scrolled out of your view, please use\n"
    "\"vexo -keys | more\" to view all of it page by page.\n";

const std::string kBugsHead =
    "vexo 1.14\u00DF\u00B2 - Some known bugs, observations and planned enhancements\n\n";
const std::string kBugsTail =
    "Mind that the program is physically incapable of damaging your files.\n"
    "If part of this list has scrolled out of your view, call it up again using\n"
    "\"vexo -bugs | more\". This list may be in German, because it is copied from\n"
    "the author's project notes, which are edited hastily and frequently.\n"
    "If a bug you have discovered does not appear here, feel free to contact me.\n";

// Standard input replaced for the length of a test.
class StdinFrom {
public:
    explicit StdinFrom(int fd) : saved_(dup(STDIN_FILENO)) {
        dup2(fd, STDIN_FILENO);
        close(fd);
    }
    ~StdinFrom() {
        dup2(saved_, STDIN_FILENO);
        close(saved_);
    }

private:
    int saved_;
};

// A terminal of its own: the far side of a new pseudo-terminal, or -1.
int NewTerminal(int* master) {
    *master = posix_openpt(O_RDWR | O_NOCTTY);
    if (*master < 0 || grantpt(*master) != 0 || unlockpt(*master) != 0) return -1;
    return open(ptsname(*master), O_RDWR | O_NOCTTY);
}

class ProgramOptionsTest : public testing::Test {
protected:
    void SetUp() override {
        pc::Boot(pc::Settings{.virtualclock = true}, "");
        // The child of a death test writes its streams into files the parent then reads.
        GTEST_FLAG_SET(death_test_style, "fast");
        const char* old = std::getenv("TMPDIR");
        oldtmp = old ? old : "";
        hadtmp = old != nullptr;
        tmp.Add("tmp/");
        setenv("TMPDIR", (tmp / "tmp").c_str(), 1);
        std::memset(&state.options, 0, sizeof state.options);
        std::memset(&state.file, 0, sizeof state.file);
        // As typed at a terminal, whatever the test runner's standard input is: piped text
        // changes what a command line means.
        const int terminal = NewTerminal(&master);
        ASSERT_GE(terminal, 0);
        typed.emplace(terminal);
    }
    void TearDown() override {
        typed.reset();
        if (master >= 0) close(master);
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        if (hadtmp)
            setenv("TMPDIR", oldtmp.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

    struct Outcome {
        std::string out, err;
    };

    // ProcessArguments in a child that must end with the exit code; its stdout and stderr.
    Outcome RunToExit(const std::vector<std::string>& args, int code,
                      const std::vector<uint16_t>& keys = {}) {
        std::vector<std::string> words{"vexo"};
        words.insert(words.end(), args.begin(), args.end());
        cmdlinetest::Argv argv(words);
        const std::string outpath = tmp / "stdout", errpath = tmp / "stderr";
        std::remove(outpath.c_str());
        std::remove(errpath.c_str());
        EXPECT_EXIT(
            {
                if (!std::freopen(outpath.c_str(), "w", stdout) ||
                    !std::freopen(errpath.c_str(), "w", stderr))
                    std::_Exit(98);
                for (uint16_t k : keys) pc::PushKey(k);
                ProcessArguments(argv.argc(), argv.argv());
                std::_Exit(99);  // it returned: the viewer would start
            },
            testing::ExitedWithCode(code), "");
        return {ReadWholeFile(outpath), ReadWholeFile(errpath)};
    }

    std::string TempNames() { return cmdlinetest::ListNames(tmp / "tmp"); }

    ScratchDir tmp;
    std::string oldtmp;
    bool hadtmp = false;
    int master = -1;
    std::optional<StdinFrom> typed;
};

// ---- The listings and what wins -------------------------------------------------------------

enum class Listing { Help, Bugs, Keys };

struct ListingCase {
    const char* title;
    std::vector<std::string> args;
    Listing listing;
    std::string err;
};

void PrintTo(const ListingCase& c, std::ostream* os) {
    *os << c.title;
}

const ListingCase kListingCases[] = {
    {"help", {"-?"}, Listing::Help, ""},
    {"help with a slash", {"/?"}, Listing::Help, ""},
    {"h, which the table does not define", {"-h"}, Listing::Help, ""},
    {"h with a slash", {"/h"}, Listing::Help, ""},
    {"help by its long name", {"-help"}, Listing::Help, ""},
    {"long name with a slash", {"/help"}, Listing::Help, ""},
    {"help after a file name", {"file.txt", "-wc", "-?"}, Listing::Help, ""},
    {"help before bugs", {"-bugs", "-?"}, Listing::Help, ""},
    {"bugs", {"-bugs"}, Listing::Bugs, ""},
    {"bugs with a slash", {"/bugs"}, Listing::Bugs, ""},
    {"bugs before keys", {"file.txt", "-keys", "-bugs"}, Listing::Bugs, ""},
    {"keys", {"-keys"}, Listing::Keys, ""},
    {"keys with a slash", {"/keys"}, Listing::Keys, ""},
    {"keys before pipe", {"-pipe", "-keys"}, Listing::Keys, ""},
    {"missing file name shows the help",
     {"-wc"},
     Listing::Help,
     "Mandatory argument <filename> not specified.\n"},
    {"slash switch alone is no file name",
     {"/wc"},
     Listing::Help,
     "Mandatory argument <filename> not specified.\n"},
    {"slash long name alone is no file name",
     {"/wordwrap"},
     Listing::Help,
     "Mandatory argument <filename> not specified.\n"},
    {"help in capitals is no help",
     {"-HELP"},
     Listing::Help,
     "Mandatory argument <filename> not specified.\n"},
    {"file name longer than any path",
     {std::string(5000, 'a')},
     Listing::Help,
     "Mandatory argument <filename> is too long (at most 4095 characters).\n"},
};

class ListingTest : public ProgramOptionsTest, public testing::WithParamInterface<ListingCase> {};

TEST_P(ListingTest, PrintsItsListingAndEndsWithCode0) {
    const ListingCase& c = GetParam();
    const Outcome o = RunToExit(c.args, 0);
    EXPECT_EQ(o.err, c.err);
    switch (c.listing) {
        case Listing::Help:
            EXPECT_EQ(o.out, kHelpListing);
            break;
        case Listing::Keys:
            EXPECT_EQ(o.out, kKeysListing);
            break;
        case Listing::Bugs:
            EXPECT_EQ(o.out.substr(0, kBugsHead.size()), kBugsHead);
            ASSERT_GE(o.out.size(), kBugsTail.size());
            EXPECT_EQ(o.out.substr(o.out.size() - kBugsTail.size()), kBugsTail);
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ListingTest, testing::ValuesIn(kListingCases),
                         [](const testing::TestParamInfo<ListingCase>& param) {
                             return cmdlinetest::TestName(param.param.title);
                         });

// The notes themselves are ours; their shape and their items are fixed.
TEST_F(ProgramOptionsTest, BugNotesAreAListOfItemsInGerman) {
    const Outcome o = RunToExit({"-bugs"}, 0);
    ASSERT_GT(o.out.size(), kBugsHead.size() + kBugsTail.size());
    const std::string notes =
        o.out.substr(kBugsHead.size(), o.out.size() - kBugsHead.size() - kBugsTail.size());
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.substr(0, 4), "  - ");
    size_t start = 0;
    while (start < notes.size()) {
        const size_t end = notes.find('\n', start);
        ASSERT_NE(end, std::string::npos) << "the notes end with a line end";
        const std::string line = notes.substr(start, end - start);
        EXPECT_TRUE(line.rfind("  - ", 0) == 0 || line.rfind("    ", 0) == 0) << line;
        size_t columns = 0;  // characters, not bytes
        for (unsigned char ch : line) columns += (ch & 0xC0) != 0x80;
        EXPECT_LE(columns, 79u) << line;
        start = end + 1;
    }
    // Umlauts reach the terminal as UTF-8, not as code page 437 bytes.
    EXPECT_NE(notes.find("l\u00E4uft"), std::string::npos);
    EXPECT_EQ(notes.find('\x84'), std::string::npos);
    for (const char* item :
         {"Strg-Alt-Entf", "-pipe", "^...$", "Animation", "leerer Zeilen", "80-Prozent"})
        EXPECT_NE(notes.find(item), std::string::npos) << item;
}

TEST_F(ProgramOptionsTest, NoArgumentsShowTheTitleScreenAndNothingOnStdout) {
    // What the start-up saves before it reads the command line; the title screen returns to it.
    std::vector<uint8_t> saved(SAVED_SCREEN_BYTES);
    std::memcpy(saved.data(), pc::VideoMemory(), saved.size());
    state.screen = SCREEN_GEOMETRY;
    state.savedscreen = saved.data();
    ReadDac();
    std::memcpy(state.savedpal, state.pal, sizeof state.savedpal);
    state.savedx = static_cast<uint16_t>(wherex());
    state.savedy = static_cast<uint16_t>(wherey());
    const Outcome o = RunToExit({}, 0, {0x1C0D});
    state.savedscreen = nullptr;
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "");
}

TEST_F(ProgramOptionsTest, NoFileMatchingEndsWithCode1) {
    tmp.Add("a.txt");
    const std::string spec = tmp / "zzqq";
    const Outcome o = RunToExit({spec}, 1);
    EXPECT_EQ(o.err, "vexo: Unable to find a file matching \"" + spec + "\".\n");
    EXPECT_EQ(o.out, "");
}

// A '/' argument whose name the program does not know is an absolute path and goes to the file
// search, however short: no "Unrecognized parameter", no help listing. Esc answers a prompt,
// should the root hold a file that looks like the name.
TEST_F(ProgramOptionsTest, UnknownSlashNamesAreSearchedForAsPaths) {
    for (const std::string spec : {"/nonexistent", "/x", "/WC"}) {
        const Outcome o = RunToExit({spec}, 1, {0x011B});
        EXPECT_EQ(o.err, "vexo: Unable to find a file matching \"" + spec + "\".\n") << spec;
        EXPECT_EQ(o.out.find("Synopsis"), std::string::npos) << spec;
    }
}

// A bare '/' is the root directory, and a name ending in '/' stands for every file there: the
// first regular file of the root is viewed, as "vexo docs/" views the first of docs.
TEST_F(ProgramOptionsTest, BareSlashViewsAFileOfTheRoot) {
    bool rootholdsfile = false;
    if (DIR* root = opendir("/")) {
        for (const dirent* e; !rootholdsfile && (e = readdir(root)) != nullptr;) {
            struct stat st;
            rootholdsfile = std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0 &&
                            stat(("/" + std::string(e->d_name)).c_str(), &st) == 0 &&
                            S_ISREG(st.st_mode);
        }
        closedir(root);
    }
    if (!rootholdsfile) {
        const Outcome o = RunToExit({"/"}, 1);
        EXPECT_EQ(o.err, "vexo: Unable to find a file matching \"/\".\n");
        return;
    }
    // In a child: a regression to reading '/' as an option would end the program with the
    // help listing and exit code 0, and must not end the test program.
    cmdlinetest::Argv argv({"vexo", "/", "-ww"});
    const std::string outpath = tmp / "stdout";
    EXPECT_EXIT(
        {
            if (!std::freopen(outpath.c_str(), "w", stdout)) std::_Exit(98);
            ProcessArguments(argv.argc(), argv.argv());
            std::printf("%s|%s|%u", state.file.path, state.file.dir, state.options.optWordWrap);
            std::fflush(stdout);
            std::_Exit(99);  // it returned: the viewer would start
        },
        testing::ExitedWithCode(99), "^$");
    const std::string out = ReadWholeFile(outpath);
    const std::string path = out.substr(0, out.find('|'));
    ASSERT_EQ(path.rfind('/'), 0u) << out;
    ASSERT_GT(path.size(), 1u) << out;
    EXPECT_EQ(out.substr(path.size()), "|/|1");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0) << path;
    EXPECT_TRUE(S_ISREG(st.st_mode)) << path;
}

// Options before the file name: the parse fails, and when the arguments name a file, the
// message says what was meant. A name that is no file gets no such line.
TEST_F(ProgramOptionsTest, OptionsBeforeAnExistingFileNameSayTheFileNameComesFirst) {
    tmp.Add("t.txt");
    const std::string file = tmp / "t.txt";
    const Outcome o = RunToExit({"-wc", file, "-ww"}, 0);
    EXPECT_EQ(o.err,
              "Mandatory argument <filename> not specified.\n"
              "vexo: Options come after the file name: vexo " +
                  file + " -wc -ww\n");
    EXPECT_EQ(o.out, kHelpListing);

    EXPECT_EQ(RunToExit({"-wc", tmp / "none.txt"}, 0).err,
              "Mandatory argument <filename> not specified.\n");
    EXPECT_EQ(RunToExit({"-wc", tmp.path()}, 0).err,
              "Mandatory argument <filename> not specified.\n");
}

// "vexo t.txt /x" and "vexo t.txt /": the file is viewed, the argument after it is an unknown
// option, said as one.
TEST_F(ProgramOptionsTest, SlashArgumentsAfterTheFileNameAreUnknownOptions) {
    tmp.Add("t.txt");
    for (const char* arg : {"/x", "/", "/WC"}) {
        cmdlinetest::Argv argv({"vexo", tmp / "t.txt", arg});
        testing::internal::CaptureStderr();
        ProcessArguments(argv.argc(), argv.argv());
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  std::string("Unrecognized parameter: -") + (arg + 1) + "\n");
        EXPECT_EQ(std::string(state.file.path), tmp / "t.txt");
    }
}

// "--" ends the options: a file named like an option is given after it, and nothing after it
// is an option or asks for a listing.
TEST_F(ProgramOptionsTest, DoubleHyphenEndsTheOptions) {
    for (const char* name : {"-x", "-keys", "-wc"}) tmp.Add(name, "text");
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(tmp.path().c_str()), 0);
    const struct {
        std::vector<std::string> args;
        const char* file;
        std::string err;
    } cases[] = {
        {{"--", "-x"}, "-x", ""},
        // A further name after it is the next file to view, here one that is not there.
        {{"--", "-wc", "-ww"}, "-wc", "vexo: Unable to find a file matching \"-ww\". Skipped.\n"},
        {{"-x", "--", "-ww"}, nullptr, ""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> words{"vexo"};
        words.insert(words.end(), c.args.begin(), c.args.end());
        if (c.file == nullptr) {
            // Before "--" an argument like an option is still an option: no file name.
            EXPECT_EQ(RunToExit(c.args, 0).err, "Mandatory argument <filename> not specified.\n");
            continue;
        }
        cmdlinetest::Argv argv(words);
        testing::internal::CaptureStderr();
        ProcessArguments(argv.argc(), argv.argv());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err) << c.file;
        EXPECT_STREQ(state.file.path, c.file);
        EXPECT_EQ(state.options.optColWrap, 0) << c.file;
        EXPECT_EQ(state.options.optWordWrap, 0) << c.file;
    }
    // Not the keys listing: ProcessArguments returns, the viewer would start on the file -keys.
    EXPECT_EQ(RunToExit({"--", "-keys"}, 99).out, "");
    ASSERT_EQ(chdir(here), 0);
}

// ---- Options for the viewer -----------------------------------------------------------------

TEST_F(ProgramOptionsTest, ReadingSwitches) {
    tmp.Add("notes.txt", "abc");
    const struct {
        std::vector<std::string> options;
        uint16_t cp437, utf8;
        const char* warning;
    } cases[] = {
        {{}, 0, 0, ""},
        {{"-cp437"}, 1, 0, ""},
        {{"/utf8"}, 0, 1, ""},
        {{"-cp437", "-utf8"}, 0, 1, "vexo: Ambiguous specification. Reading UTF-8.\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> words{"vexo", tmp / "notes.txt"};
        words.insert(words.end(), c.options.begin(), c.options.end());
        cmdlinetest::Argv argv(words);
        testing::internal::CaptureStderr();
        ProcessArguments(argv.argc(), argv.argv());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.warning);
        EXPECT_EQ(state.options.optCp437, c.cp437);
        EXPECT_EQ(state.options.optUtf8, c.utf8);
    }
}

TEST_F(ProgramOptionsTest, BothWrapSwitchesGiveWordWrap) {
    tmp.Add("notes.txt", "abc");
    cmdlinetest::Argv argv({"vexo", tmp / "notes.txt", "-wc", "/ww"});
    testing::internal::CaptureStderr();
    ProcessArguments(argv.argc(), argv.argv());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "vexo: Ambiguous specification. Using word wrap.\n");
    EXPECT_EQ(state.options.optColWrap, 0);
    EXPECT_EQ(state.options.optWordWrap, 1);
    EXPECT_EQ(state.options.optPipe, 0);
    EXPECT_EQ(std::string(state.file.path), tmp / "notes.txt");
    EXPECT_STREQ(state.file.name, "notes.txt");
    EXPECT_EQ(state.file.size, 3);
}

TEST_F(ProgramOptionsTest, WarningsDoNotStopTheViewer) {
    tmp.Add("first.txt");
    tmp.Add("second.txt");
    cmdlinetest::Argv argv({"vexo", tmp / "first.txt", tmp / "second.txt", "-HELP", "-wc"});
    testing::internal::CaptureStderr();
    ProcessArguments(argv.argc(), argv.argv());
    // The second name is the next file to view, an unknown option only a warning.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unrecognized parameter: -HELP\n");
    EXPECT_EQ(std::string(state.file.path), tmp / "first.txt");
    ASSERT_EQ(state.options.morefiles, 1);
    EXPECT_EQ(std::string(state.options.morenames[0]), tmp / "second.txt");
    EXPECT_EQ(state.options.optColWrap, 1);
}

// ---- Pipe mode ------------------------------------------------------------------------------

// A pipe whose writer hands the text over in small pieces with pauses, as a slow program does.
int SlowPipe(const std::string& text, std::thread* writer) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    *writer = std::thread([fd = fds[1], text] {
        for (size_t at = 0; at < text.size(); at += 5000) {
            const size_t n = std::min<size_t>(5000, text.size() - at);
            if (write(fd, text.data() + at, n) != static_cast<ssize_t>(n)) break;
            usleep(2000);
        }
        close(fd);
    });
    return fds[0];
}

std::string Numbered(int lines) {
    std::string text;
    for (int i = 1; i <= lines; ++i) text += "line " + std::to_string(i) + " of the pipe\n";
    return text;
}

// Everything the copy of standard input holds once it has come to its end, read through the
// handle the viewer gets.
std::string WholeCopy(int handle) {
    DosCopyStatus st{};
    for (int i = 0; i < 600; ++i) {
        DosAwaitCopy(INT64_MAX - 1, 100);
        DosGetCopyStatus(&st);
        if (st.phase != COPY_RUNNING) break;
    }
    EXPECT_EQ(st.phase, COPY_ENDED) << st.why;
    std::string text(static_cast<size_t>(st.bytes), '\0');
    EXPECT_EQ(pread(handle, text.data(), text.size(), 0), st.bytes);
    return text;
}

// The copy has no name in any folder: nothing is there to be left behind.
void ExpectNameless(int handle) {
    struct stat st {};
    ASSERT_EQ(fstat(handle, &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_nlink, 0u);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Read-only for the viewer, which never writes what it shows.
    EXPECT_EQ(fcntl(handle, F_GETFL) & O_ACCMODE, O_RDONLY);
}

TEST_F(ProgramOptionsTest, PipeModeCopiesAllOfStdinBesideTheViewerAndTakesTheOptions) {
    const std::string text = Numbered(3000);  // about 60 KB, many short reads
    std::thread writer;
    const int fd = SlowPipe(text, &writer);
    ASSERT_GE(fd, 0);
    {
        StdinFrom in(fd);
        cmdlinetest::Argv argv({"vexo", "-pipe", "-wc"});
        ProcessArguments(argv.argc(), argv.argv());
        // It returns while the writer is still at it: the copy goes on beside the viewer.
        DosCopyStatus st{};
        DosGetCopyStatus(&st);
        EXPECT_EQ(st.phase, COPY_RUNNING);
        EXPECT_LT(st.bytes, static_cast<int64_t>(text.size()));
        EXPECT_EQ(WholeCopy(state.file.handle), text);
    }
    writer.join();
    EXPECT_EQ(state.options.optPipe, 1);
    EXPECT_EQ(state.options.optColWrap, 1);
    EXPECT_TRUE(state.file.streamed);
    EXPECT_STREQ(state.file.name, "stdin");
    ExpectNameless(state.file.handle);
    EXPECT_EQ(TempNames(), "");
    DosStopCopy();
    close(state.file.handle);
}

TEST_F(ProgramOptionsTest, PipeSpellingsAreFoundAnywhereAndAFileNameIsIgnored) {
    for (const char* spelling : {"-p", "/p", "-pipe", "/pipe"}) {
        SCOPED_TRACE(spelling);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        ASSERT_EQ(write(fds[1], "x\n", 2), 2);
        close(fds[1]);
        testing::internal::CaptureStderr();
        {
            StdinFrom in(fds[0]);
            cmdlinetest::Argv argv({"vexo", "-ww", "ignored.txt", spelling});
            ProcessArguments(argv.argc(), argv.argv());
            EXPECT_EQ(WholeCopy(state.file.handle), "x\n");
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "'ignored.txt' should be an option, but doesn't start with a slash (/) or "
                  "hyphen (-). Ignored.\n");
        EXPECT_EQ(state.options.optPipe, 1);
        EXPECT_EQ(state.options.optWordWrap, 1);
        DosStopCopy();
        close(state.file.handle);
    }
    EXPECT_EQ(TempNames(), "");
}

// A copy that cannot be made says where and why, and leaves nothing behind.
struct PipeFailure {
    const char* title;
    std::string tmpdir;  // relative to the scratch folder
    std::string why;     // after "vexo: Couldn't initialize and prepare input: "
};

TEST_F(ProgramOptionsTest, PipeModeFailuresSayWhereAndWhy) {
    tmp.Add("plain", "x");
    const PipeFailure cases[] = {
        {"no such folder", "missing", "/missing: No such file or directory.\n"},
        {"a file, not a folder", "plain", "/plain: Not a directory.\n"},
    };
    for (const PipeFailure& c : cases) {
        SCOPED_TRACE(c.title);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        close(fds[1]);
        StdinFrom in(fds[0]);
        setenv("TMPDIR", (tmp / c.tmpdir).c_str(), 1);
        const Outcome o = RunToExit({"-pipe"}, 1);
        EXPECT_EQ(o.err, "vexo: Couldn't initialize and prepare input: " + tmp.path() + c.why);
    }
    setenv("TMPDIR", (tmp / "tmp").c_str(), 1);
    EXPECT_EQ(TempNames(), "");
}

TEST_F(ProgramOptionsTest, PipeModeRefusesATerminalAsStandardInput) {
    // Standard input is the fixture's terminal.
    const Outcome o = RunToExit({"-pipe"}, 1);
    EXPECT_EQ(o.err,
              "vexo: Couldn't initialize and prepare input: standard input is a terminal; "
              "pipe text in.\n");
}

// A pager's command line: text piped in without a file name is viewed as -pipe views it, with
// the options given; a file name still names the file to view.
struct PipedCase {
    const char* title;
    std::vector<std::string> args;
    bool viewspipe;
    uint16_t colwrap, plain, colour;
};

TEST_F(ProgramOptionsTest, PipedTextWithoutAFileNameIsViewedAsPipeModeViewsIt) {
    tmp.Add("named.txt");
    const std::string named = tmp / "named.txt";
    const PipedCase cases[] = {
        {"no arguments", {}, true, 0, 0, 0},
        {"an option only", {"-wc"}, true, 1, 0, 0},
        {"plain", {"-plain"}, true, 0, 1, 0},
        {"nothing after --", {"--"}, true, 0, 0, 0},
        {"a file name", {named, "-R"}, false, 0, 0, 1},
        {"a file name after --", {"--", named}, false, 0, 0, 0},
    };
    for (const PipedCase& c : cases) {
        SCOPED_TRACE(c.title);
        std::memset(&state.options, 0, sizeof state.options);
        std::memset(&state.file, 0, sizeof state.file);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        ASSERT_EQ(write(fds[1], "piped\n", 6), 6);
        close(fds[1]);
        {
            StdinFrom in(fds[0]);
            std::vector<std::string> words{"vexo"};
            words.insert(words.end(), c.args.begin(), c.args.end());
            cmdlinetest::Argv argv(words);
            ProcessArguments(argv.argc(), argv.argv());
            if (c.viewspipe) {
                EXPECT_EQ(WholeCopy(state.file.handle), "piped\n");
            }
        }
        EXPECT_EQ(state.options.optPipe, c.viewspipe ? 1 : 0);
        EXPECT_EQ(state.file.streamed, c.viewspipe);
        EXPECT_EQ(state.options.optColWrap, c.colwrap);
        EXPECT_EQ(state.options.optPlain, c.plain);
        EXPECT_EQ(state.options.optColour, c.colour);
        // Colours are decoded from a pipe unless -plain says not to, and from a file with -R.
        EXPECT_EQ(DecodesEscapes(state.options), c.viewspipe ? c.plain == 0 : c.colour != 0);
        if (c.viewspipe) {
            DosStopCopy();
            close(state.file.handle);
        } else {
            EXPECT_EQ(std::string(state.file.path), named);
        }
    }
}

TEST_F(ProgramOptionsTest, ColourAndPlainTogetherShowEscapesAsControlCharacters) {
    tmp.Add("named.txt");
    testing::internal::CaptureStderr();
    cmdlinetest::Argv argv({"vexo", tmp / "named.txt", "-plain", "-R"});
    ProcessArguments(argv.argc(), argv.argv());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "vexo: Ambiguous specification. Showing escapes as control characters.\n");
    EXPECT_FALSE(DecodesEscapes(state.options));
}

TEST_F(ProgramOptionsTest, TheCopyHasNoNameAtAnyWayOut) {
    for (bool bysignal : {false, true}) {
        SCOPED_TRACE(bysignal ? "signal" : "exit");
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        ASSERT_EQ(write(fds[1], "x\n", 2), 2);
        StdinFrom in(fds[0]);
        auto run = [&] {
            char why[256];
            if (ReadPipeInput(&state.file, why, sizeof why) != 1) std::_Exit(98);
            DosAwaitCopy(0, 5000);
            struct stat st {};
            // The copy exists and holds the text, under no name (the writer is still open).
            if (fstat(state.file.handle, &st) != 0 || st.st_nlink != 0 || st.st_size != 2)
                std::_Exit(97);
            if (bysignal) raise(SIGKILL);
            std::exit(5);  // as a fatal error ends the program
        };
        if (bysignal)
            EXPECT_EXIT(run(), testing::KilledBySignal(SIGKILL), "");
        else
            EXPECT_EXIT(run(), testing::ExitedWithCode(5), "");
        close(fds[1]);
        EXPECT_EQ(TempNames(), "");
    }
}

}  // namespace
