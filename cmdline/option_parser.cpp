// Reading a command line through an option table.
#include "cmdline/option_parser.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "base/fatal.h"
#include "cmdline/cp437_out.h"
#include "cmdline/shown_text.h"

namespace {

const char INCONSISTENT[] = "Inconsistent command line structure definition.\n";

// The command line of the parse under way.
int parseargc = 0;
char** parseargv = nullptr;

const char* NextArgument(int i) {
    if (i < 0 || i >= parseargc - 1) return nullptr;
    return parseargv[i + 1];
}

bool StartsWith(const char* text, const char* start) {
    return std::strncmp(text, start, std::strlen(start)) == 0;
}

bool AtEnd(const OptionDef* row) {
    return row->target == nullptr;
}

// The name is one the table knows: a switch's short or long name, the start of a parameter
// option, or the other name the caller serves itself (an also text spelled as an option).
bool KnowsName(const OptionDef* table, const char* name) {
    for (const OptionDef* row = table; !AtEnd(row); ++row) {
        if (row->kind != OPT_PARAM && row->kind != OPT_SWITCH) continue;
        const bool param = row->kind == OPT_PARAM;
        for (const char* known : {row->shortName, row->longName}) {
            if (known[0] == '\0') continue;
            if (param ? StartsWith(name, known) : std::strcmp(name, known) == 0) return true;
        }
        const char* also = row->alsoText;
        if ((also[0] == '-' || also[0] == '/') && also[1] != '\0' &&
            std::strcmp(name, also + 1) == 0)
            return true;
    }
    return false;
}

// On Linux a path begins with '/' as well. Where a mandatory argument is due, an argument with
// '/' is an option only when the table knows its name; anything else, a bare '/' included, is a
// path, so that a mistyped absolute path still reaches the file search. Whether something of
// that name exists plays no part: the reading of a command line must not change with the disk.
bool IsOptionStart(const OptionDef* table, const char* arg) {
    if (arg[0] == '-') return true;
    return arg[0] == '/' && KnowsName(table, arg + 1);
}

// Decimal with optional sign and leading white space; no digits give 0. Values beyond 32 bits
// are held at the nearest end rather than wrapped into some unrelated number.
int32_t ToInteger(const char* text) {
    errno = 0;
    const long long v = std::strtoll(text, nullptr, 10);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

enum class StoreResult { Stored, BadType, TooLong };

StoreResult StoreValue(const OptionDef* row, const char* text) {
    switch (row->type) {
        case TYPE_INTEGER:
            *static_cast<int32_t*>(row->target) = ToInteger(text);
            return StoreResult::Stored;
        case TYPE_REAL:
            *static_cast<double*>(row->target) = std::strtod(text, nullptr);
            return StoreResult::Stored;
        case TYPE_STRING: {
            const size_t n = std::strlen(text);
            if (row->targetsize == 0) return StoreResult::BadType;
            if (n >= row->targetsize) return StoreResult::TooLong;
            std::memcpy(row->target, text, n + 1);
            return StoreResult::Stored;
        }
        default:
            return StoreResult::BadType;
    }
}

size_t MaxLength(const OptionDef* row) {
    return row->targetsize - 1;
}

// Serves an OPT_PARAM row that took the argument with this parameter. False when the table
// is inconsistent.
bool StoreParameter(const OptionDef* row, const char* parameter) {
    switch (StoreValue(row, parameter)) {
        case StoreResult::Stored:
            return true;
        case StoreResult::TooLong:
            std::fprintf(stderr, "Option -%s## is too long (at most %zu characters). Ignored.\n",
                         row->longName, MaxLength(row));
            return true;
        case StoreResult::BadType:
            break;
    }
    std::fputs(INCONSISTENT, stderr);
    return false;
}

void WarnMissingParameter(const char* name) {
    std::fprintf(stderr, "Option -%s## is missing its parameter. Ignored.\n",
                 ShownText(name).c_str());
}

enum class Walk { NotTaken, Taken, Warned, Inconsistent };

// Walks the option rows for one argument's name (the argument without its '-' or '/').
Walk ServeOption(const OptionDef* table, const char* name) {
    bool warned = false;
    for (const OptionDef* row = table; !AtEnd(row); ++row) {
        // An empty name never matches: it would otherwise take every argument.
        const bool haslong = row->longName[0] != '\0';
        const bool hasshort = row->shortName[0] != '\0';
        if (row->kind == OPT_PARAM) {
            if (haslong && StartsWith(name, row->longName)) {
                const char* rest = name + std::strlen(row->longName);
                if (*rest == '\0') {
                    WarnMissingParameter(name);
                    return Walk::Warned;
                }
                return StoreParameter(row, rest) ? Walk::Taken : Walk::Inconsistent;
            }
            if (hasshort && StartsWith(name, row->shortName)) {
                const char* rest = name + std::strlen(row->shortName);
                if (*rest != '\0')
                    return StoreParameter(row, rest) ? Walk::Taken : Walk::Inconsistent;
                // A later row may know the same name; it is served as well.
                WarnMissingParameter(name);
                warned = true;
            }
        } else if (row->kind == OPT_SWITCH) {
            if ((haslong && std::strcmp(name, row->longName) == 0) ||
                (hasshort && std::strcmp(name, row->shortName) == 0)) {
                *static_cast<uint16_t*>(row->target) = 1;
                return Walk::Taken;
            }
        }
    }
    return warned ? Walk::Warned : Walk::NotTaken;
}

const char* TypeWord(int16_t type) {
    switch (type) {
        case TYPE_FLAG:
            return " flag";
        case TYPE_INTEGER:
            return "n integer value";
        case TYPE_REAL:
            return " real number";
        case TYPE_STRING:
            return " string";
        default:
            return "n unknown value";
    }
}

void PrintOptionRow(const OptionDef* row) {
    const bool hasshort = row->shortName[0] != '\0';
    const char* shown = hasshort ? row->shortName : row->longName;
    Cp437Printf(stdout, "  -%s", shown);
    size_t w = std::strlen(shown) + 3;
    if (row->type != TYPE_FLAG) {
        Cp437Printf(stdout, "##");
        w += 2;
    }
    // The name column is ten characters wide; a longer name pushes the rest right.
    if (w < 10) Cp437Printf(stdout, "%*s", static_cast<int>(10 - w), "");
    const bool both = hasshort && row->longName[0] != '\0';
    const bool also = row->alsoText[0] != '\0';
    const bool param = row->kind == OPT_PARAM;
    if (both || also || param) Cp437Printf(stdout, "(");
    if (both) {
        Cp437Printf(stdout, "same as -%s", row->longName);
        if (param && !also) Cp437Printf(stdout, "##; ");
    }
    if (also) {
        if (both) {
            if (param) Cp437Printf(stdout, "##");
            Cp437Printf(stdout, " and");
        } else {
            Cp437Printf(stdout, "same as");
        }
        Cp437Printf(stdout, " %s", row->alsoText);
        if (param) Cp437Printf(stdout, "; ");
    }
    if (param) {
        Cp437Printf(stdout, "## is a%s", TypeWord(row->type));
        if (row->defaultText[0] != '\0') Cp437Printf(stdout, ", default: %s", row->defaultText);
    }
    if (both || also || param) Cp437Printf(stdout, ")\n          ");
    Cp437Printf(stdout, "%s\n", row->description);
}

}  // namespace

void ApplyOptionDefaults(const OptionDef* table) {
    for (const OptionDef* row = table; !AtEnd(row); ++row) {
        if (row->kind == ARG_MANDATORY) continue;
        bool consistent = true;
        if (row->type == TYPE_FLAG) {
            *static_cast<uint16_t*>(row->target) = row->flagDefault;
        } else if (row->type == TYPE_INTEGER || row->type == TYPE_REAL ||
                   row->type == TYPE_STRING) {
            // A default that does not fit its own target is a fault of the table.
            if (row->defaultText[0] != '\0')
                consistent = StoreValue(row, row->defaultText) == StoreResult::Stored;
        } else {
            consistent = false;
        }
        if (!consistent) {
            Fatal(FatalScreen::Leave, 1, nullptr, "%s", INCONSISTENT);
        }
    }
}

uint16_t ParseCommandLine(int argc, char** argv, const OptionDef* table) {
    parseargc = argc;
    parseargv = argv;
    int a = 0;
    ApplyOptionDefaults(table);

    // After "--" nothing is an option: a file named -x can be given.
    bool ended = false;
    for (const OptionDef* row = table; !AtEnd(row); ++row) {
        if (row->kind != ARG_MANDATORY) continue;
        const char* arg = NextArgument(a++);
        if (!ended && arg != nullptr && std::strcmp(arg, END_OF_OPTIONS) == 0) {
            ended = true;
            arg = NextArgument(a++);
        }
        if (arg == nullptr || (!ended && IsOptionStart(table, arg))) {
            std::fprintf(stderr, "Mandatory argument <%s> not specified.\n", row->longName);
            return 0;
        }
        switch (row->type == TYPE_FLAG ? StoreResult::BadType : StoreValue(row, arg)) {
            case StoreResult::Stored:
                break;
            case StoreResult::TooLong:
                std::fprintf(stderr,
                             "Mandatory argument <%s> is too long (at most %zu characters).\n",
                             row->longName, MaxLength(row));
                return 0;
            case StoreResult::BadType:
                std::fputs(INCONSISTENT, stderr);
                return 0;
        }
    }

    // Once the mandatory arguments are taken, '/' starts an option as '-' does, whatever follows.
    for (const char* arg; (arg = NextArgument(a)) != nullptr; ++a) {
        if (!ended && std::strcmp(arg, END_OF_OPTIONS) == 0) {
            ended = true;
            continue;
        }
        if (ended) {
            std::fprintf(stderr, "'%s' comes after --, where nothing is an option. Ignored.\n",
                         ShownText(arg).c_str());
            continue;
        }
        if (arg[0] != '-' && arg[0] != '/') {
            std::fprintf(stderr, "'%s' should be an option, but doesn't start with a ",
                         ShownText(arg).c_str());
            std::fputs("slash (/) or ", stderr);
            std::fputs("hyphen (-). Ignored.\n", stderr);
            continue;
        }
        const char* name = arg + 1;
        switch (ServeOption(table, name)) {
            case Walk::Taken:
            case Walk::Warned:
                break;
            case Walk::Inconsistent:
                return 0;
            case Walk::NotTaken:
                // The hyphen even for an argument given with '/': one spelling in messages.
                std::fprintf(stderr, "Unrecognized parameter: -%s\n", ShownText(name).c_str());
                break;
        }
    }
    return 1;
}

bool GivesMandatoryArgument(int argc, char** argv, const OptionDef* table) {
    if (argc < 2) return false;
    if (std::strcmp(argv[1], END_OF_OPTIONS) == 0) return argc > 2;
    return !IsOptionStart(table, argv[1]);
}

void PrintSynopsis(const char* programName, const OptionDef* table) {
    Cp437Printf(stdout, "Synopsis: %s [", programName);
    bool first = true;
    for (const OptionDef* row = table; !AtEnd(row); ++row) {
        if (row->kind != ARG_MANDATORY) continue;
        Cp437Printf(stdout, first ? "<%s>" : " <%s>", row->longName);
        first = false;
    }
    Cp437Printf(stdout, "] [options]\n\n  where ");
    first = true;
    for (const OptionDef* row = table; !AtEnd(row); ++row) {
        if (row->kind != ARG_MANDATORY) continue;
        if (!first) Cp437Printf(stdout, ",\n");
        Cp437Printf(stdout, "<%s> %s", row->longName, row->description);
        first = false;
    }
    Cp437Printf(stdout, ".\n\nOptions:\n\n");
    for (const OptionDef* row = table; !AtEnd(row); ++row)
        if (row->kind != ARG_MANDATORY && row->listed != 0) PrintOptionRow(row);
    Cp437Printf(stdout, "\nOptions may also start with a slash ('/')");
}

uint16_t FindArgument(int argc, char** argv, const char* text) {
    for (int i = 1; i < argc && std::strcmp(argv[i], END_OF_OPTIONS) != 0; ++i)
        if (std::strcmp(argv[i], text) == 0) return static_cast<uint16_t>(i);
    return 0;
}
