// The program's file: the name as typed resolved to one regular file, or the end.
#include "cmdline/file_spec.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/fatal.h"
#include "base/program_name.h"
#include "cmdline/name_glyphs.h"
#include "cmdline/shown_text.h"
#include "cmdline/vevuvaroraze.h"

namespace {

constexpr size_t SHOWN_NAME = sizeof(ResolvedFile::name) - 1;

// The name as the status line shows it, in the PC's characters: a name too long for the
// status line cut to its first 11 characters and '~'.
void SetShownName(char* shown, const char* path) {
    const char* slash = std::strrchr(path, '/');
    std::string name = NameGlyphs(slash ? slash + 1 : path);
    if (name.size() > SHOWN_NAME) name = name.substr(0, SHOWN_NAME - 1) + '~';
    std::memcpy(shown, name.c_str(), name.size() + 1);
}

// Resolves spec into result; on failure the message without the program's name (DOS ends its
// messages with a line end here, where a Linux shell would put its prompt right behind them).
// A file status that failed leaves its error number in staterr, for the system's own text.
bool Resolve(ResolvedFile* result, const char* spec, std::string* message, int* staterr) {
    *staterr = 0;
    std::memset(result, 0, sizeof *result);
    result->source = -1;
    if (spec == nullptr) return true;

    char* p = Vevuvaroraze(spec, ProgramName, CONFIRM_LETTERS);
    if (p == nullptr) {
        *message = "Unable to find a file matching \"" + ShownText(spec) + "\".\n";
        return false;
    }
    const size_t plen = std::strlen(p);
    if (plen >= sizeof result->path) {
        *message = "The path of \"" + ShownText(spec) + "\" is too long (" + std::to_string(plen) +
                   " characters, at most " + std::to_string(sizeof result->path - 1) + ").\n";
        std::free(p);
        return false;
    }
    struct stat st;
    if (stat(p, &st) != 0) {
        *staterr = errno;
        *message = std::string("Invalid file spec: ") + std::strerror(errno) + "\n";
        std::free(p);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        *message = "'" + ShownText(spec) + "' does not match a regular file.\n";
        std::free(p);
        return false;
    }
    std::memcpy(result->path, p, plen + 1);
    const char* slash = std::strrchr(p, '/');
    const size_t dlen = slash ? static_cast<size_t>(slash - p) + 1 : 0;
    std::memcpy(result->dir, p, dlen);
    result->dir[dlen] = '\0';
    SetShownName(result->name, p);
    result->size = st.st_size;
    result->handle = 0;
    std::free(p);
    return true;
}

}  // namespace

void CheckFileSpec(ResolvedFile* result, const char* spec) {
    std::string message;
    int staterr = 0;
    if (Resolve(result, spec, &message, &staterr)) return;
    if (staterr != 0) FatalErrno(FatalScreen::Leave, "Invalid file spec", staterr);
    Fatal(FatalScreen::Leave, 1, ProgramName, "%s", message.c_str());
}

bool TryFileSpec(ResolvedFile* result, const char* spec) {
    std::string message;
    int staterr = 0;
    if (Resolve(result, spec, &message, &staterr)) return true;
    std::fflush(stdout);
    if (!message.empty() && message.back() == '\n') message.pop_back();
    std::fprintf(stderr, "%s: %s Skipped.\n", ProgramName, message.c_str());
    return false;
}
