// The passes of Vevuvaroraze over one directory listing.
#include "cmdline/vevuvaroraze.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "cmdline/case_blind.h"
#include "cmdline/letter_match.h"
#include "cmdline/name_glyphs.h"
#include "cmdline/shown_text.h"
#include "cmdline/wildcard_match.h"
#include "display/console.h"
#include "search/upper_char.h"

namespace {

const char DEFAULT_PREFIX[] = "zIdoza";
constexpr int ESC = 27;

[[noreturn]] void OutOfMemory(const char* lead) {
    const int err = errno;
    FatalErrno(FatalScreen::Leave, (std::string(lead) + " (abort)").c_str(), err);
}

// A new copy of n characters of text; the program cannot go on without it.
char* CopyText(const char* text, size_t n, const char* prefix, size_t extra = 0) {
    char* copy = static_cast<char*>(std::malloc(n + extra + 1));
    if (copy == nullptr) OutOfMemory(prefix);
    std::memcpy(copy, text, n);
    copy[n] = '\0';
    return copy;
}

void UpperText(char* s) {
    for (; *s; ++s) *s = static_cast<char>(UpperChar(static_cast<uint8_t>(*s)));
}

// The typed name opens as it is: a file, not a directory (Linux would open one). O_NONBLOCK
// keeps a named pipe from holding the program up; the later checks refuse it.
bool OpensAsTyped(const char* spec) {
    const int fd = open(spec, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    const bool isdir = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
    close(fd);
    return !isdir;
}

bool IsRegularFile(const char* dir, const char* name) {
    char* path = CopyText(dir, std::strlen(dir), DEFAULT_PREFIX, std::strlen(name));
    std::strcat(path, name);
    struct stat st;
    const bool regular = stat(path, &st) == 0 && S_ISREG(st.st_mode);
    std::free(path);
    return regular;
}

// Entries that cannot be looked at (a folder of dangling links) are said once a name, and only
// the first few of them: every pass over the listing would say each again.
constexpr size_t MOST_UNREADABLE_SAID = 3;
std::vector<std::string> unreadablesaid;
bool unreadablemore = false;

void SayUnreadable(const char* path, int error) {
    if (std::find(unreadablesaid.begin(), unreadablesaid.end(), path) != unreadablesaid.end())
        return;
    if (unreadablesaid.size() < MOST_UNREADABLE_SAID) {
        unreadablesaid.emplace_back(path);
        std::fprintf(stderr, "%s: %s: %s\n", DEFAULT_PREFIX, ShownText(path).c_str(),
                     std::strerror(error));
    } else if (!unreadablemore) {
        unreadablemore = true;
        std::fprintf(stderr, "%s: more entries that cannot be looked at are not named\n",
                     DEFAULT_PREFIX);
    }
}

bool IsDotEntry(const char* name) {
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// What the passes share: the typed name split up and the open listing.
struct Search {
    const char* prefix;
    char* dirpart;    // as typed, ending in '/'; empty when the typed name has no directory
    char* namepart;   // as typed, or "*.*" for a spec that ends in '/'
    char* uppername;  // namepart through UpperChar
    DIR* listing;
    bool anyfolder;  // a folder of dirpart had several names differing only in case
};

enum Pass { SWAPPED, PREFIX, WILDCARD, ALL_LETTERS, MOST_LETTERS };

// The upper-cased entry qualifies for a pass that reads the listing.
bool Qualifies(const Search& s, Pass pass, const char* entry, const char* upperentry) {
    switch (pass) {
        case SWAPPED:
            return LetterCoverage(s.uppername, upperentry) == 100 &&
                   NearlyEqual(s.uppername, upperentry, 1, 2) && IsReadableFile(s.dirpart, entry);
        case PREFIX:
            return std::strncmp(upperentry, s.uppername, std::strlen(s.uppername)) == 0 &&
                   IsReadableFile(s.dirpart, entry);
        case ALL_LETTERS:
            return LetterCoverage(s.uppername, upperentry) == 100 &&
                   IsReadableFile(s.dirpart, entry);
        case MOST_LETTERS:
            return LetterCoverage(s.uppername, upperentry) >= 80 &&
                   IsReadableFile(s.dirpart, entry);
        case WILDCARD:
            break;
    }
    return false;
}

// The first entry of the listing that passes, joined to the directory part; null for none.
char* RunPass(Search& s, Pass pass) {
    rewinddir(s.listing);
    // A READ* without extension finds files with one too.
    char* pattern = nullptr;
    if (pass == WILDCARD) {
        const std::string letters = NameLetters(s.namepart);
        const size_t n = letters.size();
        pattern = CopyText(letters.c_str(), n, s.prefix, 2);
        if (n > 0 && pattern[n - 1] == '*' && std::strchr(pattern, '.') == nullptr)
            std::strcat(pattern, ".*");
    }
    char* found = nullptr;
    for (const dirent* e; found == nullptr && (e = readdir(s.listing)) != nullptr;) {
        if (IsDotEntry(e->d_name)) continue;
        bool take;
        // Names are compared character by character: a UTF-8 letter is one letter.
        const std::string letters = NameLetters(e->d_name);
        if (pass == WILDCARD) {
            // As a DOS file search: files of any attribute but no directories or devices.
            take = WildcardMatch(pattern, letters.c_str()) && IsRegularFile(s.dirpart, e->d_name);
        } else {
            char* upper = CopyText(letters.c_str(), letters.size(), s.prefix);
            UpperText(upper);
            take = Qualifies(s, pass, e->d_name, upper);
            std::free(upper);
        }
        // The directory's own spelling, not the typed one: case matters on Linux.
        if (take) found = JoinPath(s.dirpart, e->d_name);
    }
    std::free(pattern);
    return found;
}

bool NeedsConfirming(const Search& s, Pass pass, uint16_t level) {
    if (s.anyfolder && level >= CONFIRM_LETTERS) return true;
    return pass >= ALL_LETTERS ? level >= CONFIRM_LETTERS : level >= CONFIRM_SEARCH;
}

// Puts the result to the user where the level asks for it; a no frees it.
char* Confirmed(const char* prefix, char* result, bool ask) {
    if (result == nullptr || !ask || ConfirmCandidate(prefix, result)) return result;
    std::free(result);
    return nullptr;
}

void CloseListing(Search& s) {
    if (s.listing != nullptr && closedir(s.listing) != 0) std::perror(s.prefix);
    s.listing = nullptr;
}

// The exact step as DOS takes it, where case matters: the entries named as typed without
// regard to case. One is taken as if typed exactly; of several (a.txt and A.TXT), the one
// spelled as typed, else each is put to the user in turn. False when there is none; the loose
// passes then go on.
bool SameNameStep(Search& s, uint16_t level, char** result) {
    std::vector<std::string> names;
    const std::string typed = NameLetters(s.namepart);
    rewinddir(s.listing);
    for (const dirent* e; (e = readdir(s.listing)) != nullptr;)
        if (!IsDotEntry(e->d_name) &&
            SameNameCaseBlind(NameLetters(e->d_name).c_str(), typed.c_str()) &&
            IsReadableFile(s.dirpart, e->d_name))
            names.push_back(e->d_name);
    if (names.empty()) return false;
    if (std::find(names.begin(), names.end(), s.namepart) != names.end()) names = {s.namepart};
    CloseListing(s);
    const bool several = names.size() > 1;
    const bool ask = several || s.anyfolder ? level >= CONFIRM_LETTERS : level >= CONFIRM_ALL;
    *result = nullptr;
    for (size_t i = 0; i < names.size() && *result == nullptr; ++i)
        *result = Confirmed(s.prefix, JoinPath(s.dirpart, names[i].c_str()), ask);
    return true;
}

void FreeSearch(Search& s) {
    CloseListing(s);
    std::free(s.dirpart);
    std::free(s.namepart);
    std::free(s.uppername);
}

}  // namespace

char* JoinPath(const char* dir, const char* name) {
    if (IsEmptyText(name)) return nullptr;
    if (dir == nullptr) dir = "";
    const size_t dlen = std::strlen(dir);
    const bool slash = dlen > 0 && dir[dlen - 1] != '/';
    const size_t nlen = std::strlen(name);
    char* path = static_cast<char*>(std::malloc(dlen + slash + nlen + 1));
    if (path == nullptr) OutOfMemory(DEFAULT_PREFIX);
    std::memcpy(path, dir, dlen);
    if (slash) path[dlen] = '/';
    std::memcpy(path + dlen + slash, name, nlen + 1);
    return path;
}

bool IsReadableFile(const char* dir, const char* name) {
    if (IsEmptyText(name)) return false;
    if (dir == nullptr) dir = "";
    char* path = CopyText(dir, std::strlen(dir), DEFAULT_PREFIX, std::strlen(name));
    std::strcat(path, name);
    struct stat st;
    bool readable = false;
    if (stat(path, &st) != 0)
        SayUnreadable(path, errno);
    else
        readable = S_ISREG(st.st_mode) && access(path, R_OK) == 0;
    std::free(path);
    return readable;
}

bool ConfirmCandidate(const char* prefix, const char* path) {
    // The path is a name read from the directory: anyone who could write there chose it.
    std::printf("%s: CORRECT?> \"%s\" (Y/n) ", prefix ? prefix : DEFAULT_PREFIX,
                ShownText(path).c_str());
    std::fflush(stdout);
    const int key = getch();
    // One key answers. What came with it (the scan code of an extended key, the Enter that
    // ends a line typed before the terminal is taken) is no command for the viewer.
    DropWaitingKeys();
    std::printf("\n");
    std::fflush(stdout);
    return !(key == 'n' || key == 'N' || key == ESC);
}

char* Vevuvaroraze(const char* spec, const char* prefix, uint16_t level) {
    if (IsEmptyText(spec)) return nullptr;
    if (prefix == nullptr) prefix = DEFAULT_PREFIX;
    unreadablesaid.clear();
    unreadablemore = false;

    // Directory part up to the last '/', name part after it; "dir/" names every file there.
    Search s{prefix, nullptr, nullptr, nullptr, nullptr, false};
    const char* slash = std::strrchr(spec, '/');
    const char* name = slash ? slash + 1 : spec;
    s.dirpart = CopyText(spec, static_cast<size_t>(name - spec), prefix);
    s.namepart = *name ? CopyText(name, std::strlen(name), prefix) : CopyText("*.*", 3, prefix);
    const std::string letters = NameLetters(s.namepart);
    s.uppername = CopyText(letters.c_str(), letters.size(), prefix);
    UpperText(s.uppername);

    char* result = nullptr;
    if (OpensAsTyped(spec)) {
        result = Confirmed(prefix, JoinPath(s.dirpart, s.namepart), level >= CONFIRM_ALL);
        FreeSearch(s);
        return result;
    }

    errno = 0;
    s.listing = opendir(*s.dirpart ? s.dirpart : ".");
    if (s.listing == nullptr && errno == ENOENT && *s.dirpart) {
        // Folders typed in another case than their own are found as DOS finds them.
        if (char* folder = FindFolderCaseBlind(s.dirpart, &s.anyfolder)) {
            std::free(s.dirpart);
            s.dirpart = folder;
            s.listing = opendir(s.dirpart);
        } else {
            errno = ENOENT;
        }
    }
    if (s.listing == nullptr) {
        const int error = errno;
        if (error == ENOENT) {
            std::perror(DEFAULT_PREFIX);
        } else if (error == ENOMEM) {
            OutOfMemory(prefix);
        } else {
            std::fputs(prefix, stderr);
            std::perror(" (unknown error)");
        }
        FreeSearch(s);
        return nullptr;
    }

    if (SameNameStep(s, level, &result)) {
        FreeSearch(s);
        return result;
    }
    // The first pass that finds anything decides, even when the user then says no.
    for (Pass pass : {SWAPPED, PREFIX, WILDCARD, ALL_LETTERS, MOST_LETTERS}) {
        result = RunPass(s, pass);
        if (result != nullptr) {
            CloseListing(s);
            result = Confirmed(prefix, result, NeedsConfirming(s, pass, level));
            break;
        }
    }
    FreeSearch(s);
    return result;
}
