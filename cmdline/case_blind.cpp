// Folders and files whose names differ from the typed ones only in case.
#include "cmdline/case_blind.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "search/upper_char.h"

namespace {

bool IsFolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The folder in parent (ending in '/', or empty for the current one) named like typed without
// regard to case; empty when there is none.
std::string NeighbourFolder(const std::string& parent, const std::string& typed, bool* ambiguous) {
    DIR* listing = opendir(parent.empty() ? "." : parent.c_str());
    if (listing == nullptr) return "";
    std::string found;
    while (const dirent* e = readdir(listing)) {
        if (!SameNameCaseBlind(e->d_name, typed.c_str()) || !IsFolder(parent + e->d_name)) continue;
        if (!found.empty()) {
            *ambiguous = true;
            break;
        }
        found = e->d_name;
    }
    closedir(listing);
    return found;
}

}  // namespace

bool SameNameCaseBlind(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (UpperChar(static_cast<uint8_t>(*a)) != UpperChar(static_cast<uint8_t>(*b)))
            return false;
    return *a == *b;
}

char* FindFolderCaseBlind(const char* dirpart, bool* ambiguous) {
    std::string found = *dirpart == '/' ? "/" : "";
    for (const char* p = dirpart; *p;) {
        const char* end = std::strchr(p, '/');
        if (end == nullptr) end = p + std::strlen(p);
        const std::string typed(p, static_cast<size_t>(end - p));
        p = *end ? end + 1 : end;
        if (typed.empty()) continue;
        // "." and ".." and folders that exist as typed stay as typed.
        std::string name = typed;
        if (typed != "." && typed != ".." && !IsFolder(found + typed)) {
            name = NeighbourFolder(found, typed, ambiguous);
            if (name.empty()) return nullptr;
        }
        found += name + "/";
    }
    return strdup(found.c_str());
}
