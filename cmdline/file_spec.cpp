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

// DOS line ends its messages here; a Linux shell would put its prompt right behind them.
[[noreturn]] void Fail(const char* format, const char* spec) {
    Fatal(FatalScreen::Leave, 1, ProgramName, format, ShownText(spec).c_str());
}

// The name as the status line shows it, in the PC's characters: a name too long for the
// status line cut to its first 11 characters and '~'.
void SetShownName(char* shown, const char* path) {
    const char* slash = std::strrchr(path, '/');
    std::string name = NameGlyphs(slash ? slash + 1 : path);
    if (name.size() > SHOWN_NAME) name = name.substr(0, SHOWN_NAME - 1) + '~';
    std::memcpy(shown, name.c_str(), name.size() + 1);
}

}  // namespace

void CheckFileSpec(ResolvedFile* result, const char* spec) {
    std::memset(result, 0, sizeof *result);
    result->source = -1;
    if (spec == nullptr) return;

    char* p = Vevuvaroraze(spec, ProgramName, CONFIRM_LETTERS);
    if (p == nullptr) Fail("Unable to find a file matching \"%s\".\n", spec);
    const size_t plen = std::strlen(p);
    if (plen >= sizeof result->path) {
        Fatal(FatalScreen::Leave, 1, ProgramName,
              "The path of \"%s\" is too long (%zu characters, at most %zu).\n",
              ShownText(spec).c_str(), plen, sizeof result->path - 1);
    }
    struct stat st;
    if (stat(p, &st) != 0) {
        FatalErrno(FatalScreen::Leave, "Invalid file spec", errno);
    }
    if (!S_ISREG(st.st_mode)) Fail("'%s' does not match a regular file.\n", spec);

    std::memcpy(result->path, p, plen + 1);
    const char* slash = std::strrchr(p, '/');
    const size_t dlen = slash ? static_cast<size_t>(slash - p) + 1 : 0;
    std::memcpy(result->dir, p, dlen);
    result->dir[dlen] = '\0';
    SetShownName(result->name, p);
    result->size = st.st_size;
    result->handle = 0;
    std::free(p);
}
