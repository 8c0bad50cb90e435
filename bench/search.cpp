// How fast a search that finds nothing gets through text: the matcher alone on cells in
// memory, and the whole walk of the search command through a 1 GiB file on the headless PC.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/program_state.h"
#include "bench/bench_files.h"
#include "display/console.h"
#include "display/vga.h"
#include "driver/first_screen.h"
#include "editor/history.h"
#include "filemem/file_memory.h"
#include "filemem/file_memory_reload.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "search/matcher.h"
#include "search/run_scan.h"
#include "search/search_command.h"
#include "search/search_state.h"
#include "view/view.h"
#include "view/view_moves.h"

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

// A common start and a rare end: the matcher line by line looks for the first two characters,
// which stand everywhere in this text.
BENCHMARK_CAPTURE(BM_FindInLineMiss, rare_last, "the viewerz")
    ->ArgsProduct({{60}, {0, SEARCH_CASE}})
    ->Unit(benchmark::kMillisecond);

// The same text as runs of lines of at most a block's cells each, as the walk hands them to the
// scan over runs: the pattern's two rarest characters looked for across each run.
void BM_RunScanMiss(benchmark::State& state, const char* pattern) {
    static CellText text;
    static std::vector<std::vector<uint16_t>> fofs, zlen;
    static std::vector<size_t> runstart;
    if (text.lines.empty()) {
        text = MakeText(64u << 20, 60);
        for (const auto& [offset, len] : text.lines) {
            if (runstart.empty() || offset + len - runstart.back() > 32766) {
                runstart.push_back(offset);
                fofs.emplace_back();
                zlen.emplace_back();
            }
            fofs.back().push_back(static_cast<uint16_t>(offset - runstart.back()));
            zlen.back().push_back(static_cast<uint16_t>(len));
        }
    }
    const RunPlan plan = PlanRun(pattern, static_cast<uint8_t>(state.range(0)));
    size_t found = 0;
    for (auto _ : state) {
        for (size_t r = 0; r < runstart.size(); ++r) {
            const LineRun run{text.cells.data() + runstart[r], fofs[r].data(), zlen[r].data()};
            const auto lines = static_cast<uint32_t>(fofs[r].size());
            found += FindInRun(plan, run, 0, lines, false).index >= 0;
        }
        benchmark::DoNotOptimize(found);
    }
    if (found) state.SkipWithError("the pattern was found");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.textbytes));
    state.counters["lines/s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * text.lines.size()), benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(BM_RunScanMiss, rare_first, "zebra")
    ->Args({0})
    ->Args({SEARCH_CASE})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RunScanMiss, rare_last, "the viewerz")
    ->Args({0})
    ->Args({SEARCH_CASE})
    ->Unit(benchmark::kMillisecond);

// ---- The whole walk ------------------------------------------------------------------------

// The prose as UTF-8 with accented letters and typographic quotes: each "e" before a blank an
// "é", each "the " a “the”.
std::string Utf8Prose(const std::string& prose) {
    std::string text;
    text.reserve(prose.size() + prose.size() / 8);
    for (size_t k = 0; k < prose.size(); ++k) {
        if (prose.compare(k, 4, "the ") == 0) {
            text += "\xe2\x80\x9cthe\xe2\x80\x9d ";
            k += 3;
        } else if (prose[k] == 'e' && k + 1 < prose.size() && prose[k + 1] == ' ') {
            text += "\xc3\xa9";
        } else {
            text += prose[k];
        }
    }
    return text;
}

// The file a walk goes through: bench/run's 1 GiB of prose ($VEXO_BENCH_FILE) as it is, or
// prose of the given size (with utf8, written as UTF-8) made once into $VEXO_BENCH_DIR (or
// /tmp) and kept for later runs, so that it is in the page cache. Its size goes to *bytes.
std::string WalkFile(size_t wanted, size_t* bytes, bool utf8 = false) {
    struct stat st {};
    const char* big = std::getenv("VEXO_BENCH_FILE");
    if (wanted == (size_t{1} << 30) && !utf8 && big != nullptr && stat(big, &st) == 0) {
        *bytes = static_cast<size_t>(st.st_size);
        return big;
    }
    const char* dir = std::getenv("VEXO_BENCH_DIR");
    const std::string path = std::string(dir ? dir : "/tmp") + "/vexo-search-walk-" +
                             (utf8 ? "utf8-" : "") + std::to_string(wanted >> 20) + "m.txt";
    *bytes = wanted;
    if (stat(path.c_str(), &st) == 0 && static_cast<size_t>(st.st_size) == wanted) return path;
    std::string chunk = bench::OrdinaryText(std::min(wanted, size_t{64} << 20));
    if (utf8) {
        chunk = Utf8Prose(chunk);
        chunk.resize(chunk.rfind('\n', std::min(wanted, size_t{64} << 20)) + 1);
    }
    FILE* out = std::fopen(path.c_str(), "wb");
    for (size_t written = 0; written < wanted;) {
        const size_t n = std::min(chunk.size(), wanted - written);
        std::fwrite(chunk.data(), 1, n, out);
        written += n;
    }
    std::fclose(out);
    return path;
}

// The viewer's objects as the start-up leaves them, on the headless PC: on its real clock
// (as a user meets it), or on the virtual one; the file read as code page 437 or UTF-8.
int OpenViewer(const std::string& path, bool virtualclock,
               TextEncoding encoding = TextEncoding::Cp437) {
    pc::Boot(pc::Settings{.virtualclock = virtualclock, .idlelimit = 1e9}, "vexo " + path);
    state = ProgramState{};
    state.screen = SCREEN_GEOMETRY;
    std::strcpy(state.file.name, "big.txt");
    state.history = NewTHistory(nullptr, 10);
    const int fd = open(path.c_str(), O_RDONLY);
    state.file.handle = fd;
    state.filemem = NewTFileMem(nullptr, fd, state.screen.rows, 0, 32766, encoding);
    state.view = NewTView(nullptr, VIEW_PAGE * state.screen.pagesize, 3, state.filemem);
    EnterViewerLayout();
    DrawFirstScreen();
    return fd;
}

void CloseViewer(int fd) {
    destroy(state.view, 3);
    destroy(state.filemem, 3);
    destroy(state.history, 3);
    state.view = nullptr;
    state.filemem = nullptr;
    state.history = nullptr;
    close(fd);
    ResetSearchState();
}

// args: file size in MiB, virtual clock, backward, anchored, UTF-8. Search Again for text that
// is not in the file, from line 1 (backward: from the last line, with the strategy global
// backward): the walk through the whole file, then the view put back and the failure flash,
// whose beep lasts 100 ms of machine time. Anchored looks for "^zebra" with Regular on;
// otherwise "zebra". UTF-8: the prose with accented letters and quotes, read as UTF-8. On the
// real clock, frame_gap_ms is the longest time between two frames (of 14.3 ms each) during the
// commands.
void BM_SearchWalkMiss(benchmark::State& state_) {
    size_t bytes = 0;
    const bool utf8 = state_.range(4) != 0;
    const int fd =
        OpenViewer(WalkFile(static_cast<size_t>(state_.range(0)) << 20, &bytes, utf8),
                   state_.range(1) != 0, utf8 ? TextEncoding::Utf8 : TextEncoding::Cp437);
    const bool backward = state_.range(2) != 0, anchored = state_.range(3) != 0;
    SearchPattern = static_cast<char*>(farmalloc(7));
    std::strcpy(SearchPattern, anchored ? "^zebra" : "zebra");
    if (anchored) SearchOptions.regular = SEARCH_REGULAR;
    int32_t from = 1;
    if (backward) {
        SearchOptions.strategy = STRATEGY_GLOBAL_BACKWARD;
        gotoLine(state.view, 0, 2147483600);  // End of Text: the last line is known from now on
        from = lastline(state.filemem);
    }
    // Frames come out only when the program touches the machine, as its key tests do during
    // the walk: the longest time between two frames, against the frame time of 14.3 ms, says
    // how long a key pressed meanwhile could have waited.
    using Clock = std::chrono::steady_clock;
    Clock::time_point lastframe{};
    double longestgap = 0;
    pc::OnFrame([&](const pc::Frame&) {
        const Clock::time_point now = Clock::now();
        if (lastframe != Clock::time_point{}) {
            longestgap = std::max(
                longestgap, std::chrono::duration<double, std::milli>(now - lastframe).count());
        }
        lastframe = now;
    });
    for (auto _ : state_) {
        LastMatch = MatchPlace{from, 0, 0};
        lastframe = Clock::time_point{};
        SearchCommand(1);
    }
    pc::OnFrame(nullptr);
    if (LastMatch.line != from) state_.SkipWithError("the pattern was found");
    state_.SetBytesProcessed(static_cast<int64_t>(state_.iterations() * bytes));
    state_.counters["lines"] = lastline(state.filemem);
    if (state_.range(1) == 0) state_.counters["frame_gap_ms"] = longestgap;
    CloseViewer(fd);
}

BENCHMARK(BM_SearchWalkMiss)
    ->ArgNames({"MiB", "virtual", "backward", "anchored", "utf8"})
    ->Args({4, 1, 0, 0, 0})  // on the virtual clock each key test, one a block, is a step of 12 us
    ->Args({1024, 0, 0, 0, 0})
    ->Args({1024, 0, 1, 0, 0})
    ->Args({1024, 0, 0, 1, 0})
    ->Args({256, 0, 0, 0, 1})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// Prose with the word "needle" in every spacing-th line (at the end of it, so that a match
// beside the left edge does not hide the cost of looking along the line), 16 MiB, made once
// into $VEXO_BENCH_DIR (or /tmp) and kept.
std::string HitFile(int spacing) {
    const char* dir = std::getenv("VEXO_BENCH_DIR");
    const std::string path =
        std::string(dir ? dir : "/tmp") + "/vexo-search-hits-" + std::to_string(spacing) + ".txt";
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) return path;
    const std::string prose = bench::OrdinaryText(size_t{16} << 20);
    std::string text;
    text.reserve(prose.size() + (prose.size() / 8));
    int line = 0;
    for (size_t at = 0; at < prose.size();) {
        size_t end = prose.find('\n', at);
        if (end == std::string::npos) end = prose.size() - 1;
        text.append(prose, at, end - at);
        if (++line % spacing == 0) text += " needle";
        text += '\n';
        at = end + 1;
    }
    bench::WriteRepeated(path, text, text.size());
    return path;
}

// args: lines between hits, real clock. Search Again from line 1 for a word that the file has
// in every spacing-th line: the first hit near the start, then each further Search Again the
// next one. The wall time per command includes waiting for the vertical retrace before the
// view is drawn; the CPU time is what the command costs.
void BM_SearchAgainHits(benchmark::State& state_) {
    const int spacing = static_cast<int>(state_.range(0));
    const int fd = OpenViewer(HitFile(spacing), false);
    SearchPattern = static_cast<char*>(farmalloc(7));
    std::strcpy(SearchPattern, "needle");
    const bool fromstart = state_.range(1) != 0;
    LastMatch = MatchPlace{1, 0, 0};
    int32_t expected = spacing;
    for (auto _ : state_) {
        if (fromstart) {
            LastMatch = MatchPlace{1, 0, 0};
            expected = spacing;
        }
        SearchCommand(1);
        if (LastMatch.line != expected) {
            state_.SkipWithError("Search Again did not find the next hit");
            break;
        }
        expected += spacing;
    }
    CloseViewer(fd);
}

// A hit near the start, on line 10; Search Again with one hit every 200 lines; with one every
// 5000 (the file has about 270,000 lines).
BENCHMARK(BM_SearchAgainHits)
    ->ArgNames({"spacing", "fromstart"})
    ->Args({10, 1})
    ->Args({200, 0})
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchAgainHits)
    ->ArgNames({"spacing", "fromstart"})
    ->Args({5000, 0})
    ->Iterations(50)
    ->Unit(benchmark::kMillisecond);

// The walk as the search made it before it took whole blocks: each line taken from the file
// memory (loading it where it is not in memory) and given to the matcher, without the key test
// it made between the lines: what walking line by line costs when the key test is free.
void BM_WalkStepsWithoutKeyTest(benchmark::State& state_) {
    size_t bytes = 0;
    const int fd = OpenViewer(WalkFile(static_cast<size_t>(state_.range(0)) << 20, &bytes), true);
    TFileMem* fm = state.filemem;
    const MatchPlan plan = PlanMatch("zebra", SEARCH_CASE);
    size_t found = 0;
    for (auto _ : state_) {
        for (int32_t line = 1;; ++line) {
            LineRef ref = getLine(fm, line);
            if (ref.text == nullptr && !isLoaded(fm, line, 0)) ref = fetchLine(fm, line);
            if (isTextRow(state.view, ref)) {
                found += FindPlanned(plan, ref.text, static_cast<uint32_t>(ref.len)) != nullptr;
            }
            const int32_t last = lastline(fm);
            if (last >= 1 && line + 1 > last) break;
        }
    }
    if (found) state_.SkipWithError("the pattern was found");
    state_.SetBytesProcessed(static_cast<int64_t>(state_.iterations() * bytes));
    state_.counters["lines"] = lastline(fm);
    CloseViewer(fd);
}

BENCHMARK(BM_WalkStepsWithoutKeyTest)->Arg(1024)->Iterations(3)->Unit(benchmark::kMillisecond);

// The key test the walk makes between its steps, when no key is waiting, on the real clock
// (on the virtual one a repeated empty test passes a fixed step of a walk): alone, as the walk
// calls it with nothing touching the machine in between, and after a port read each time.
void BM_KeyTest(benchmark::State& state_) {
    pc::Boot(pc::Settings{.virtualclock = false}, "");
    const bool portread = state_.range(0) != 0;
    int hits = 0;
    for (auto _ : state_) {
        if (portread) inp(0x3C4);
        hits += kbhit();
    }
    benchmark::DoNotOptimize(hits);
}

BENCHMARK(BM_KeyTest)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
