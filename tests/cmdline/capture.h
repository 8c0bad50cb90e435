// Small helpers of the command-line tests.
#pragma once

#include <cctype>
#include <string>
#include <vector>

namespace cmdlinetest {

// A C argument vector over owned strings, as main receives it.
class Argv {
public:
    explicit Argv(std::vector<std::string> words) : words_(std::move(words)) {
        for (std::string& w : words_) pointers_.push_back(w.data());
        pointers_.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(words_.size()); }
    char** argv() { return pointers_.data(); }

private:
    std::vector<std::string> words_;
    std::vector<char*> pointers_;
};

// A gtest name from a case title: letters and digits kept, everything else '_'.
inline std::string TestName(const char* title) {
    std::string n;
    for (const char* p = title; *p; ++p)
        n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
}

}  // namespace cmdlinetest
