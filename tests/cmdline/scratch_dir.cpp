/*
 * Makes throwaway directory trees for tests and reads files and listings back out of them. The
 * constructor creates a directory of unique name and keeps its path; Add puts entries below it
 * through operator/, and the destructor removes the tree. Construction and Add throw when they
 * fail, while the two free functions turn a failed open into an empty string.
 */
#include "tests/cmdline/scratch_dir.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace cmdlinetest {

ScratchDir::ScratchDir() {
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp writes the real name over the X's, so the pattern
    // has to be a writable string, not a literal.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/vexo-cmdline.XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

ScratchDir::~ScratchDir() {
    // The error_code overloads do not report file system errors by throwing, which would end the
    // program from a destructor.
    std::error_code ignored;
    // Make everything removable again, whatever a test did to the permissions.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
        if (it->is_directory(ignored)) chmod(it->path().c_str(), 0700);
    std::filesystem::remove_all(path_, ignored);
}

void ScratchDir::Add(const std::string& name, const std::string& content) const {
    const std::string full = *this / name;
    if (!name.empty() && name.back() == '/') {
        std::filesystem::create_directories(full);
        return;
    }
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    std::ofstream out(full, std::ios::binary);
    out << content;
    if (!out) throw std::runtime_error("cannot write " + full);
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string ListNames(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (const dirent* e = readdir(d)) {
            const std::string n = e->d_name;
            if (n != "." && n != "..") names.push_back(n);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    std::string all;
    // The separator is chosen while the text is still empty for the first name, so "a" and "b"
    // give "a b" with no space at either end.
    for (const std::string& n : names) all += (all.empty() ? "" : " ") + n;
    return all;
}

}  // namespace cmdlinetest
