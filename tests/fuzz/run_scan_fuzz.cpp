// The scan over a run of lines on arbitrary patterns and lines, held against the matcher called
// on each line in turn: the same line and the same cell, or the same miss, forwards and
// backwards, over any range of the run, with both widths of the character scan.
//
// Input: the mode byte; a byte whose bit 0 asks for the backward direction, bit 1 for the narrow
// scan, and whose other bits choose the range's first line; a byte that chooses its length; the
// pattern up to the first NUL byte; then the lines, separated by line feeds. A line that ends in a
// carriage return has an odd length: its last cell loses its attribute byte. The attribute bytes
// hold the pattern's first character, so that a scan that looked at attributes would find what is
// not there; the cells end where the last line ends, so that the sanitizer sees a read past them.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "search/cell_scan.h"
#include "search/matcher.h"
#include "search/run_scan.h"

namespace {

struct Found {
    int32_t line;
    long cell;
};

[[noreturn]] void Differ(const char* what, Found want, Found got, const std::string& pattern,
                         uint8_t mode) {
    std::fprintf(stderr,
                 "%s: line by line %d cell %ld, scanned %d cell %ld; pattern '%s' mode %d\n", what,
                 want.line, want.cell, got.line, got.cell, pattern.c_str(), mode);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const uint8_t mode = data[0];
    const uint8_t flags = data[1];
    const uint8_t length = data[2];
    const uint8_t* p = data + 3;
    const uint8_t* end = data + size;
    const uint8_t* nul =
        static_cast<const uint8_t*>(std::memchr(p, 0, static_cast<size_t>(end - p)));
    if (nul == nullptr) return 0;
    const std::string pattern(reinterpret_cast<const char*>(p), static_cast<size_t>(nul - p));
    const uint8_t attr = pattern.empty() ? 0 : static_cast<uint8_t>(pattern[0]);

    std::vector<uint16_t> fofs, zlen;
    std::vector<uint8_t> chars;  // the lines' characters, cells to be
    for (const uint8_t* q = nul + 1; q <= end && fofs.size() < 2000;) {
        const uint8_t* lf =
            static_cast<const uint8_t*>(std::memchr(q, '\n', static_cast<size_t>(end - q)));
        const uint8_t* stop = lf ? lf : end;
        const bool odd = stop > q && stop[-1] == '\r';
        const size_t n = static_cast<size_t>(stop - q) - (odd ? 1 : 0);
        if (2 * (chars.size() + n) > 60000) break;
        fofs.push_back(static_cast<uint16_t>(2 * chars.size()));
        zlen.push_back(static_cast<uint16_t>(2 * n - (odd && n > 0 ? 1 : 0)));
        chars.insert(chars.end(), q, q + n);
        if (!lf) break;
        q = lf + 1;
    }
    const auto lines = static_cast<uint32_t>(fofs.size());
    std::vector<uint8_t> cells(2 * chars.size());
    for (size_t k = 0; k < chars.size(); ++k) {
        cells[2 * k] = chars[k];
        cells[2 * k + 1] = attr;
    }
    if (cells.empty()) cells.reserve(1);  // a pointer to hand over all the same

    const bool backward = flags & 1;
    const uint32_t from = (flags >> 2) % (lines + 1);
    const uint32_t to = from + length % (lines - from + 1);
    const CellScan width = flags & 2 ? CellScan::Sse2 : CellScan::Best;

    Found want{-1, -1};
    for (uint32_t n = 0; n < to - from; ++n) {
        const uint32_t k = backward ? to - 1 - n : from + n;
        uint8_t* line = cells.data() + fofs[k];
        if (uint8_t* hit = FindInLine(line, zlen[k], pattern.c_str(), mode, width)) {
            want = Found{static_cast<int32_t>(k), (hit - line) / 2};
            break;
        }
    }
    const RunHit hit =
        FindInRun(PlanRun(pattern.c_str(), mode, width),
                  LineRun{cells.data(), fofs.data(), zlen.data()}, from, to, backward);
    Found got{hit.index, -1};
    if (hit.index >= 0) got.cell = (hit.cell - (cells.data() + fofs[hit.index])) / 2;
    if (got.line != want.line || got.cell != want.cell) Differ("differ", want, got, pattern, mode);
    return 0;
}
