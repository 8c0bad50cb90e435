// The file-name helpers of the resolution of what the user typed: letter coverage, the
// near-equality of pass 1, joining a directory and a name, the DOS wildcard match, each held
// against a plain version written from their rules; and the whole resolution, which splits the
// typed text into directory and name, run in a scratch directory of awkward names.
//
// Input: a byte of choices (bits 0-1 the window, bits 2-3 the misses of NearlyEqual), then two
// texts a and b separated by a NUL byte.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cmdline/letter_match.h"
#include "cmdline/vevuvaroraze.h"
#include "cmdline/wildcard_match.h"
#include "search/matcher.h"
#include "search/upper_char.h"

namespace {

constexpr size_t kWildcardMax = 300;  // the plain match is quadratic
constexpr size_t kSpecMax = 200;

[[noreturn]] void Fail(const char* what, long got = 0, long want = 0) {
    std::fprintf(stderr, "filenames_fuzz: %s: got %ld, want %ld\n", what, got, want);
    std::abort();
}

int PlainCoverage(const std::string& pattern, const std::string& name) {
    if (pattern.empty() || name.empty() || pattern.size() > 256 || name.size() > 256) return -1;
    std::string left = pattern;
    size_t found = 0;
    for (char c : name) {
        const size_t at = left.find(c);
        if (at != std::string::npos) {
            left.erase(at, 1);
            ++found;
        }
    }
    return static_cast<int>(found * 100 / pattern.size());
}

int PlainNearlyEqual(const std::string& a, const std::string& b, int window, int misses) {
    if (a.size() != b.size()) return 0;
    int used = 0;
    const long n = static_cast<long>(a.size());
    for (long i = 0; i < n; ++i) {
        if (a[i] == b[i]) continue;
        bool near = false;
        for (long j = 0; j < n && !near; ++j)
            near = (window == 0 || (j >= i - window && j <= i + window)) && b[j] == a[i];
        if (!near) return 0;
        if (misses != 0 && ++used > misses) return 0;
    }
    return 1;
}

bool SameLetter(char p, char s) {
    return UpperChar(static_cast<uint8_t>(p)) == UpperChar(static_cast<uint8_t>(s));
}

// One part, name or extension: '*' any run, '?' one character, or none once the text is used up.
bool PlainPart(const std::string& p, const std::string& s) {
    // at[i][j]: p from i matches s from j.
    std::vector<std::vector<char>> at(p.size() + 1, std::vector<char>(s.size() + 1, 0));
    at[p.size()][s.size()] = 1;
    for (size_t i = p.size(); i-- > 0;) {
        for (size_t j = s.size() + 1; j-- > 0;) {
            const bool more = j < s.size();
            bool ok;
            if (p[i] == '*')
                ok = at[i + 1][j] || (more && at[i][j + 1]);
            else if (p[i] == '?')
                ok = more ? at[i + 1][j + 1] : at[i + 1][j];
            else
                ok = more && SameLetter(p[i], s[j]) && at[i + 1][j + 1];
            at[i][j] = ok;
        }
    }
    return at[0][0];
}

bool PlainWildcard(const std::string& pattern, const std::string& name) {
    auto split = [](const std::string& t) {
        const size_t dot = t.rfind('.');
        if (dot == std::string::npos) return std::pair<std::string, std::string>{t, ""};
        return std::pair<std::string, std::string>{t.substr(0, dot), t.substr(dot + 1)};
    };
    const auto [pb, pe] = split(pattern);
    const auto [sb, se] = split(name);
    return PlainPart(pb, sb) && PlainPart(pe, se);
}

// A directory of names that sit close to one another, in both cases, with an accented letter,
// a blank, a directory named like a file, a named pipe and an unreadable file.
std::filesystem::path scratch;

void MakeFile(const std::string& name, mode_t mode = 0644) {
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
    if (fd < 0) Fail("cannot make a scratch file");
    if (write(fd, "x\n", 2) != 2) Fail("cannot write a scratch file");
    close(fd);
}

void RemoveScratch() {
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
}

// The typed text stays inside the scratch directory.
bool StaysInside(const std::string& spec) {
    return !spec.empty() && spec.size() <= kSpecMax && spec[0] != '/' &&
           spec.find("..") == std::string::npos;
}

std::string OneSlashEach(const std::string& path) {
    std::string out;
    for (char ch : path)
        if (ch != '/' || out.empty() || out.back() != '/') out += ch;
    return out;
}

void CheckResolution(const std::string& spec) {
    char* result = Vevuvaroraze(spec.c_str(), "fuzz", CONFIRM_NONE);
    if (result == nullptr) return;
    // Folders compared with each run of slashes as one: "a//b" names "a/b".
    const std::string r = OneSlashEach(result);
    std::free(result);
    const size_t slash = spec.rfind('/');
    const std::string dirpart =
        OneSlashEach(slash == std::string::npos ? "" : spec.substr(0, slash + 1));
    // A folder that does not exist as typed is found without regard to case.
    if (r.size() < dirpart.size()) Fail("result outside the typed directory");
    for (size_t i = 0; i < dirpart.size(); ++i)
        if (UpperChar(static_cast<uint8_t>(r[i])) != UpperChar(static_cast<uint8_t>(dirpart[i])))
            Fail("result outside the typed directory");
    if (r.find('/', dirpart.size()) != std::string::npos) Fail("result in a subdirectory");
    struct stat st;
    if (stat(r.c_str(), &st) != 0) Fail("result does not exist");
    if (S_ISDIR(st.st_mode)) Fail("result is a directory");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/vexo-fuzz-names-XXXXXX";
    if (mkdtemp(templ.data()) == nullptr || chdir(templ.c_str()) != 0) Fail("no scratch dir");
    scratch = templ;
    std::atexit(RemoveScratch);
    for (const char* name : {"README.TXT", "readme", "raedme.txt", "READ ME.TXT", "\x84rger.txt",
                             "DOCS.TXT", "a.b.c", "noext", ".hidden", "x", "*.txt"})
        MakeFile(name);
    MakeFile("locked.txt", 0);
    mkdir("DOCS", 0755);
    mkdir("sub", 0755);
    MakeFile("sub/FILE.DAT");
    MakeFile("sub/file");
    mkfifo("pipe.txt", 0644);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int window = data[0] & 3, misses = (data[0] >> 2) & 3;
    const char* text = reinterpret_cast<const char*>(data + 1);
    const size_t n = size - 1;
    const char* nul = static_cast<const char*>(std::memchr(text, 0, n));
    const std::string a(text, nul ? static_cast<size_t>(nul - text) : n);
    const std::string b = nul ? std::string(nul + 1, text + n) : std::string();
    const std::string bz = b.substr(0, b.find('\0'));  // the second text up to any further NUL

    const int16_t cov = LetterCoverage(a.c_str(), bz.c_str());
    if (cov != PlainCoverage(a, bz)) Fail("LetterCoverage", cov, PlainCoverage(a, bz));
    if (!a.empty() && a.size() <= 256 && LetterCoverage(a.c_str(), a.c_str()) != 100)
        Fail("LetterCoverage of a text with itself");

    const uint16_t near = NearlyEqual(a.c_str(), bz.c_str(), window, misses);
    const int plain = PlainNearlyEqual(a, bz, window, misses);
    if (near != plain) Fail("NearlyEqual", near, plain);

    char* joined = JoinPath(a.c_str(), bz.c_str());
    if (bz.empty() != (joined == nullptr)) Fail("JoinPath null exactly for an empty name");
    if (joined) {
        const std::string want = a + (a.empty() || a.back() == '/' ? "" : "/") + bz;
        if (want != joined) Fail("JoinPath");
        std::free(joined);
    }

    if (a.size() <= kWildcardMax && bz.size() <= kWildcardMax) {
        const bool got = WildcardMatch(a.c_str(), bz.c_str());
        if (got != PlainWildcard(a, bz)) Fail("WildcardMatch", got, !got);
    }

    if (StaysInside(a)) CheckResolution(a);
    return 0;
}
