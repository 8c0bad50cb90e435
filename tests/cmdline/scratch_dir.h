// A directory of the test's own (mkdtemp), filled with files and folders by name, removed with
// everything in it at the end.
#pragma once

#include <string>

namespace cmdlinetest {

class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return path_; }
    // path() + "/" + name
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    // A file with this content; a name ending in '/' makes a directory instead.
    void Add(const std::string& name, const std::string& content = "text\n") const;

private:
    std::string path_;
};

// The whole content of a file; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);
// The names in a directory, "." and ".." left out, sorted.
std::string ListNames(const std::string& dir);

}  // namespace cmdlinetest
