// How fast a search that finds nothing gets through text: the matcher alone on cells in memory.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "search/matcher.h"

namespace {

// Cells of ordinary prose-like text cut into lines of the given mean width; each entry is one
// line's cells.
struct CellText {
    std::vector<uint8_t> cells;
    std::vector<std::pair<size_t, uint32_t>> lines;  // offset, length in bytes
    size_t textbytes = 0;
};

CellText MakeText(size_t bytes, int meanwidth) {
    static const char* words[] = {"the",   "viewer", "scrolls", "smoothly", "through", "a",
                                  "file",  "of",     "plain",   "text",     "with",    "its",
                                  "lines", "and",    "Search",  "finds",    "what",    "is",
                                  "asked", "for",    "quickly", "or",       "not",     "at"};
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> word(0, sizeof(words) / sizeof(words[0]) - 1);
    std::uniform_int_distribution<int> width(meanwidth / 2, meanwidth * 3 / 2);
    CellText t;
    t.cells.reserve(2 * bytes + 64);
    while (t.textbytes < bytes) {
        const size_t start = t.cells.size();
        const int w = width(rng);
        int col = 0;
        while (col < w) {
            for (const char* p = words[word(rng)]; *p && col < w; ++p, ++col) {
                t.cells.push_back(static_cast<uint8_t>(*p));
                t.cells.push_back(0x03);
            }
            if (col < w) {
                t.cells.push_back(' ');
                t.cells.push_back(0x03);
                ++col;
            }
        }
        t.lines.emplace_back(start, static_cast<uint32_t>(t.cells.size() - start));
        t.textbytes += static_cast<size_t>(col) + 1;  // and its line end
    }
    return t;
}

// args: mean line width, search mode
void BM_FindInLineMiss(benchmark::State& state, const char* pattern) {
    static CellText text;
    static int width = 0;
    if (width != state.range(0)) {
        width = static_cast<int>(state.range(0));
        text = MakeText(64u << 20, width);
    }
    const auto mode = static_cast<uint8_t>(state.range(1));
    size_t found = 0;
    for (auto _ : state) {
        for (const auto& [offset, len] : text.lines) {
            found += FindInLine(text.cells.data() + offset, len, pattern, mode) != nullptr;
        }
        benchmark::DoNotOptimize(found);
    }
    if (found) state.SkipWithError("the pattern was found");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.textbytes));
    state.counters["lines/s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * text.lines.size()), benchmark::Counter::kIsRate);
}

// A first character that never occurs: the wide scan runs the whole line.
BENCHMARK_CAPTURE(BM_FindInLineMiss, rare_first, "zebra")
    ->ArgsProduct({{60, 1000}, {0, SEARCH_CASE, SEARCH_CASE | SEARCH_WORDS | SEARCH_REGULAR}})
    ->Unit(benchmark::kMillisecond);
// A common first character: many candidates that fail on the second cell.
BENCHMARK_CAPTURE(BM_FindInLineMiss, common_first, "tz")
    ->ArgsProduct({{60, 1000}, {0, SEARCH_CASE}})
    ->Unit(benchmark::kMillisecond);
// A leading dot: every cell is a candidate.
BENCHMARK_CAPTURE(BM_FindInLineMiss, dot_first, ".qz")
    ->ArgsProduct({{60}, {0}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
