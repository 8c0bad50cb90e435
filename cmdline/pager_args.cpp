#include "cmdline/pager_args.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/program_name.h"
#include "cmdline/option_parser.h"
#include "cmdline/shown_text.h"

namespace {

// The text after '+': a line number, G (or nothing) for the end, /pattern for a match.
bool ReadStartCommand(const char* command, StartPlace* start) {
    if (command[0] == '\0' || std::strcmp(command, "G") == 0) {
        start->kind = START_END;
        return true;
    }
    if (command[0] == '/') {
        const size_t n = std::strlen(command + 1);
        if (n == 0 || n >= sizeof start->pattern) return false;
        std::memcpy(start->pattern, command + 1, n + 1);
        start->kind = START_MATCH;
        return true;
    }
    char* end = nullptr;
    if (!std::isdigit(static_cast<unsigned char>(command[0]))) return false;
    const long line = std::strtol(command, &end, 10);
    if (*end != '\0') return false;
    start->kind = START_LINE;
    start->line = line > 0x7FFFFFD0L ? 0x7FFFFFD0 : static_cast<int32_t>(line < 1 ? 1 : line);
    return true;
}

// A path can begin with '/' as an option does: one with a further slash, or one that names a
// file, is a file name ("/var/log/syslog", "/notes"); "/wc", "/x" and "/" are options.
bool IsFileName(const char* arg, bool ended) {
    if (ended) return true;
    if (arg[0] == '-') return false;
    if (arg[0] != '/') return true;
    struct stat st;
    return std::strchr(arg + 1, '/') != nullptr || (stat(arg, &st) == 0 && S_ISREG(st.st_mode));
}

}  // namespace

int TakePagerArguments(int argc, char** argv, ProgramOptions* options) {
    options->start = StartPlace{};
    options->morefiles = 0;
    options->morenames = nullptr;
    bool ended = false, named = false;
    int kept = 1;
    std::vector<char*> more;
    for (int i = 1; i < argc; ++i) {
        char* arg = argv[i];
        if (!ended && std::strcmp(arg, END_OF_OPTIONS) == 0) {
            ended = true;
            argv[kept++] = arg;
            continue;
        }
        if (!ended && arg[0] == '+') {
            if (!ReadStartCommand(arg + 1, &options->start))
                std::fprintf(stderr, "%s: Unknown start command: %s\n", ProgramName,
                             ShownText(arg).c_str());
            continue;
        }
        // The first name is the option table's; '/' before it is the table's to judge.
        if (!named && (ended || (arg[0] != '-' && (arg[0] != '/' || IsFileName(arg, false))))) {
            named = true;
            argv[kept++] = arg;
            continue;
        }
        if (named && IsFileName(arg, ended)) {
            more.push_back(arg);
            continue;
        }
        argv[kept++] = arg;
    }
    // The further names go behind the end of what is kept, in the slots the taken ones left.
    argv[kept] = nullptr;
    options->morenames = argv + kept + 1;
    for (char* name : more) options->morenames[options->morefiles++] = name;
    return kept;
}
