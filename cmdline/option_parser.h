// A table-driven parser for command lines in the DOS manner: mandatory arguments first, then
// options introduced by '-' or '/'. The caller describes everything in one table of rows, each
// pointing at the variable that receives its value; the usage text comes from the same table.
#pragma once

#include <cstddef>
#include <cstdint>

enum OptionKind : int16_t {
    ARG_MANDATORY = 0,  // a positional argument that must be given
    OPT_PARAM = 1,      // an option whose value is written directly behind its name
    OPT_SWITCH = 2,     // an option without value
};

enum OptionType : int16_t {
    TYPE_FLAG = 0,     // target: uint16_t
    TYPE_INTEGER = 1,  // target: int32_t
    TYPE_REAL = 2,     // target: double
    TYPE_STRING = 3,   // target: char[targetsize]
};

struct OptionDef {
    int16_t kind;
    char shortName[3];  // empty: the option has no short name
    char longName[16];  // for ARG_MANDATORY the argument's name in messages and the synopsis
    char alsoText[21];  // a further equivalent the synopsis names; never matched
    uint16_t listed;    // 0: the synopsis leaves the row out
    int16_t type;
    char defaultText[22];  // empty: no default (integer, real and string rows)
    uint16_t flagDefault;  // stored into the target of a TYPE_FLAG row before parsing
    void* target;          // null ends the table
    char description[70];
    // Bytes of a TYPE_STRING target, its NUL included. A string that does not fit is refused
    // with a message rather than cut: a cut file name would open some other file.
    size_t targetsize;
};

// Stores every option row's default. A row of unknown type ends the program (exit code 1).
void ApplyOptionDefaults(const OptionDef* table);
// Ends the options: every argument after it is taken as it stands (a file named -x).
inline constexpr char END_OF_OPTIONS[] = "--";

// Reads the whole command line into the table's targets. Returns 1 when it was read (warnings
// do not count), 0 when a mandatory argument is missing or the table is inconsistent. Messages
// go to stderr, without a program-name prefix.
uint16_t ParseCommandLine(int argc, char** argv, const OptionDef* table);
// Whether the command line gives the table's first mandatory argument: an argument that is no
// option where the parse would take it, or one after "--".
bool GivesMandatoryArgument(int argc, char** argv, const OptionDef* table);
// The usage text on stdout; its last line has no line end, so that the caller can go on.
void PrintSynopsis(const char* programName, const OptionDef* table);
// Index (1 to argc - 1) of the first argument equal to text before any "--", or 0.
uint16_t FindArgument(int argc, char** argv, const char* text);
