// The option parser on arbitrary command lines, with the program's rows and with a table of
// parameter rows whose names overlap (a short name that is the start of a switch's name, a
// string target of one byte). Every string target is a heap block of exactly its size, so a
// copy past it is caught; after each parse every string target must still hold a terminated
// string, and FindArgument must agree with a plain search.
//
// Input: the first byte picks the table; the rest, cut at each NUL byte, are the arguments.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cmdline/option_parser.h"

namespace {

constexpr size_t kMaxArgs = 64;

[[noreturn]] void Fail(const char* what, long a = 0) {
    std::fprintf(stderr, "options_fuzz: %s (%ld)\n", what, a);
    std::abort();
}

struct StringTarget {
    std::unique_ptr<char[]> text;
    size_t size;
    // Filled with a terminated run of 'Z', so that a target the parse never touches passes.
    explicit StringTarget(size_t n) : text(new char[n]), size(n) {
        std::memset(text.get(), 'Z', n - 1);
        text[n - 1] = 0;
    }
    void CheckTerminated() const {
        if (std::memchr(text.get(), 0, size) == nullptr) Fail("string target not terminated");
    }
};

// The program's rows, as the viewer's table has them: a file name and switches only.
struct ProgramTable {
    StringTarget fileName{4096};
    uint16_t help = 7, bugs = 7, keys = 7, pipe = 7, colwrap = 7, wordwrap = 7;
    std::vector<OptionDef> rows;
    ProgramTable() {
        rows = {
            {ARG_MANDATORY, "", "filename", "", 1, TYPE_STRING, "", 0, fileName.text.get(),
             "is the file to be displayed", fileName.size},
            {OPT_SWITCH, "?", "help", "-h", 1, TYPE_FLAG, "", 0, &help, "Show options"},
            {OPT_SWITCH, "", "bugs", "", 1, TYPE_FLAG, "", 0, &bugs, "Known bugs"},
            {OPT_SWITCH, "", "keys", "", 1, TYPE_FLAG, "", 0, &keys, "Key table"},
            {OPT_SWITCH, "p", "pipe", "", 1, TYPE_FLAG, "", 0, &pipe, "Read stdin"},
            {OPT_SWITCH, "wc", "colwrap", "", 1, TYPE_FLAG, "", 0, &colwrap, "Column wrap"},
            {OPT_SWITCH, "ww", "wordwrap", "", 1, TYPE_FLAG, "", 0, &wordwrap, "Word wrap"},
            {ARG_MANDATORY, "", "-EOL-", "", 0, TYPE_FLAG, "", 0, nullptr, ""},
        };
    }
    void Check() const {
        fileName.CheckTerminated();
        for (uint16_t f : {help, bugs, keys, pipe, colwrap, wordwrap})
            if (f > 1) Fail("switch neither default nor set", f);
    }
};

// Parameter rows of every type; a parameter option w before the switch wc, so that the
// table's order decides between them; string targets of 1, 2 and 9 bytes.
struct ParamTable {
    StringTarget first{9}, second{2}, str{9}, tiny{1};
    int32_t width = 0;
    double real = 0;
    uint16_t colwrap = 0, quiet = 0;
    std::vector<OptionDef> rows;
    ParamTable() {
        rows = {
            {ARG_MANDATORY, "", "first", "", 1, TYPE_STRING, "", 0, first.text.get(), "one",
             first.size},
            {ARG_MANDATORY, "", "second", "", 1, TYPE_STRING, "", 0, second.text.get(), "two",
             second.size},
            {OPT_PARAM, "w", "width", "", 1, TYPE_INTEGER, "80", 0, &width, "columns"},
            {OPT_SWITCH, "wc", "colwrap", "", 1, TYPE_FLAG, "", 0, &colwrap, "wrap"},
            {OPT_PARAM, "s", "str", "-S", 1, TYPE_STRING, "default", 0, str.text.get(), "text",
             str.size},
            {OPT_PARAM, "r", "real", "", 0, TYPE_REAL, "1.5e3", 0, &real, "number"},
            {OPT_PARAM, "", "tiny", "", 1, TYPE_STRING, "", 0, tiny.text.get(), "nothing fits",
             tiny.size},
            {OPT_SWITCH, "q", "quiet", "", 1, TYPE_FLAG, "", 1, &quiet, "less"},
            {OPT_PARAM, "ss", "strstr", "", 1, TYPE_STRING, "", 0, str.text.get(), "again",
             str.size},
            {ARG_MANDATORY, "", "-EOL-", "", 0, TYPE_FLAG, "", 0, nullptr, ""},
        };
    }
    void Check() const {
        first.CheckTerminated();
        str.CheckTerminated();
        tiny.CheckTerminated();
        second.CheckTerminated();
        if (colwrap > 1 || quiet > 1) Fail("switch neither default nor set");
        if (tiny.text[0] != 0) Fail("one-byte target holds text");
    }
};

template <typename Table>
void Run(std::vector<char*>& argv, const std::vector<std::string>& args) {
    Table table;
    const int argc = static_cast<int>(argv.size());
    const uint16_t ok = ParseCommandLine(argc, argv.data(), table.rows.data());
    if (ok > 1) Fail("result neither 0 nor 1", ok);
    table.Check();
    // The parse must leave the arguments as they were.
    for (size_t k = 0; k < args.size(); ++k)
        if (args[k] != argv[k + 1]) Fail("argument changed", static_cast<long>(k));
    PrintSynopsis("vexo", table.rows.data());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::vector<std::string> args;
    const char* p = reinterpret_cast<const char*>(data + 1);
    const char* end = reinterpret_cast<const char*>(data + size);
    while (p < end && args.size() < kMaxArgs) {
        const char* nul = static_cast<const char*>(std::memchr(p, 0, static_cast<size_t>(end - p)));
        const char* stop = nul ? nul : end;
        args.emplace_back(p, stop);
        p = stop + 1;
    }
    std::string program = "vexo";
    std::vector<char*> argv{program.data()};
    for (auto& a : args) argv.push_back(a.data());
    std::vector<std::string> kept = args;

    if (data[0] & 1)
        Run<ParamTable>(argv, kept);
    else
        Run<ProgramTable>(argv, kept);

    // FindArgument against a plain search up to "--", for each argument's own text and one that
    // is none.
    const int argc = static_cast<int>(argv.size());
    for (size_t k = 0; k <= args.size(); ++k) {
        const char* text = k < args.size() ? args[k].c_str() : "-no such argument-";
        uint16_t want = 0;
        for (int i = 1; i < argc && want == 0 && std::strcmp(argv[i], "--") != 0; ++i)
            if (std::strcmp(argv[i], text) == 0) want = static_cast<uint16_t>(i);
        if (FindArgument(argc, argv.data(), text) != want) Fail("FindArgument", want);
    }
    return 0;
}
