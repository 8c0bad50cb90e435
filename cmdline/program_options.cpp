// From the command line to the viewer's input: title screen, listings, pipe mode, options and
// the file to view.
#include "cmdline/program_options.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "base/fatal.h"
#include "base/program_state.h"
#include "cmdline/file_spec.h"
#include "cmdline/listings.h"
#include "cmdline/pager_args.h"
#include "cmdline/pipe_input.h"
#include "cmdline/shown_text.h"
#include "display/title_screen.h"

const char VersionText[] = "1.14\xE1\xFD";

const OptionDef ProgramOptionTable[] = {
    {ARG_MANDATORY, "", "filename", "", 1, TYPE_STRING, "", 0, state.options.fileName,
     "is the file to be displayed", sizeof state.options.fileName},
    {OPT_SWITCH, "?", "help", "-h", 1, TYPE_FLAG, "", 0, &state.options.optHelp,
     "Show this complete list of command line options"},
    {OPT_SWITCH, "", "bugs", "", 1, TYPE_FLAG, "", 0, &state.options.optBugs,
     "Display a listing of known bugs and planned future enhancements"},
    {OPT_SWITCH, "", "keys", "", 1, TYPE_FLAG, "", 0, &state.options.optKeys,
     "Show a table giving ALL key commands supported within vexo."},
    {OPT_SWITCH, "p", "pipe", "", 1, TYPE_FLAG, "", 0, &state.options.optPipe,
     "Take input from stdin (this doesn't work, so DON'T do it)"},
    {OPT_SWITCH, "wc", "colwrap", "", 1, TYPE_FLAG, "", 0, &state.options.optColWrap,
     "Automatically break lines longer than your screen width"},
    {OPT_SWITCH, "ww", "wordwrap", "", 1, TYPE_FLAG, "", 0, &state.options.optWordWrap,
     "Like -wc, but tries not to rip a word apart (word wrap)"},
    {OPT_SWITCH, "", "cp437", "", 1, TYPE_FLAG, "", 0, &state.options.optCp437,
     "Show every byte as its code page 437 character, even UTF-8 text"},
    {OPT_SWITCH, "", "utf8", "", 1, TYPE_FLAG, "", 0, &state.options.optUtf8,
     "Read the text as UTF-8 (the default when it looks like UTF-8)"},
    {OPT_SWITCH, "R", "colour", "", 1, TYPE_FLAG, "", 0, &state.options.optColour,
     "Show a file's colour escapes and overstrikes as colours, as piped"},
    {OPT_SWITCH, "", "plain", "", 1, TYPE_FLAG, "", 0, &state.options.optPlain,
     "Show escapes and overstrikes as control characters, even when piped"},
    {ARG_MANDATORY, "", "-EOL-", "", 0, TYPE_FLAG, "", 0, nullptr, ""},
};

namespace {

// "vexo -wc notes.txt" names a file, but after an option: the parser's message says only that
// the file name is missing, so the command that was meant follows it.
void ShowFileNameFirst(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        struct stat st;
        if (argv[i][0] == '-' || stat(argv[i], &st) != 0 || !S_ISREG(st.st_mode)) continue;
        std::string meant = std::string(ProgramName) + " " + argv[i];
        for (int j = 1; j < argc; ++j)
            if (j != i) meant += std::string(" ") + argv[j];
        std::fprintf(stderr, "%s: Options come after the file name: %s\n", ProgramName,
                     ShownText(meant.c_str()).c_str());
        return;
    }
}

bool PipeRequested(int argc, char** argv) {
    for (const char* spelling : {"-p", "/p", "-pipe", "/pipe"})
        if (FindArgument(argc, argv, spelling) != 0) return true;
    return false;
}

}  // namespace

bool DecodesEscapes(const ProgramOptions& o) {
    return o.optPlain == 0 && (o.optPipe != 0 || o.optColour != 0);
}

void ProcessArguments(int argc, char** argv) {
    // Text piped in without a file name is viewed, as a pager views it; the title screen is for
    // someone at the terminal.
    const bool piped = isatty(STDIN_FILENO) == 0;
    if (argc <= 1 && !piped) {
        TitleScreen();
        EndProgram(0);
    }
    // The listings and pipe mode are looked for before the table is read: they work anywhere
    // on the line and without a file name, in the order help, bugs, keys, pipe.
    ShowHelpListing(argc, argv, 0);
    std::memset(&state.options, 0, sizeof state.options);
    ShowBugsListing(argc, argv);
    ShowKeysListing(argc, argv);
    ProgramOptions& o = state.options;
    argc = TakePagerArguments(argc, argv, &o);
    if (PipeRequested(argc, argv) ||
        (piped && !GivesMandatoryArgument(argc, argv, ProgramOptionTable))) {
        // The table without its file name row: the options take effect, a file name given
        // too is ignored with the parser's warning.
        ParseCommandLine(argc, argv, ProgramOptionTable + 1);
        o.optPipe = 1;
    } else if (ParseCommandLine(argc, argv, ProgramOptionTable) == 0) {
        ShowFileNameFirst(argc, argv);
        ShowHelpListing(argc, argv, 1);
    }
    if (o.optColWrap && o.optWordWrap) {
        std::fprintf(stderr, "%s: Ambiguous specification. Using word wrap.\n", ProgramName);
        o.optColWrap = 0;
    }
    if (o.optCp437 && o.optUtf8) {
        std::fprintf(stderr, "%s: Ambiguous specification. Reading UTF-8.\n", ProgramName);
        o.optCp437 = 0;
    }
    if (o.optColour && o.optPlain) {
        std::fprintf(stderr,
                     "%s: Ambiguous specification. Showing escapes as control characters.\n",
                     ProgramName);
        o.optColour = 0;
    }
    if (o.optPipe) {
        char why[FILENAME_SIZE + 200];
        if (ReadPipeInput(&state.file, why, sizeof why) == 0)
            Fatal(FatalScreen::Leave, 1, ProgramName,
                  "Couldn't initialize and prepare input: %s.\n", why);
        return;
    }
    if (o.morefiles == 0) {
        CheckFileSpec(&state.file, o.fileName);
        return;
    }
    // Several files: each name is resolved as one alone would be; one that gives no file is
    // reported and left out.
    std::free(state.files);
    state.files = static_cast<ResolvedFile*>(
        std::calloc(static_cast<size_t>(o.morefiles) + 1, sizeof(ResolvedFile)));
    if (state.files == nullptr) FatalErrno(FatalScreen::Leave, ProgramName, ENOMEM);
    int count = 0;
    for (int i = -1; i < o.morefiles; ++i)
        if (TryFileSpec(&state.files[count], i < 0 ? o.fileName : o.morenames[i])) ++count;
    if (count == 0) Fatal(FatalScreen::Leave, 1, ProgramName, "None of the files can be viewed.\n");
    state.filecount = count;
    state.fileindex = 0;
    state.file = state.files[0];
}
