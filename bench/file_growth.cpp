// A file that grows while it is shown, as the copy of a pipe does: the file memory takes in what
// each growth adds, the way the command loop does between two looks at the keyboard, until its
// slots are full. Growths of 128 KiB (the copy's chunk, as the loop sees a slow pipe) and one of
// all the text at once (what the loop's first look finds once the viewer has faded in on a fast
// pipe). Short lines ("x", as `yes x` gives them: a block holds 509 of them, about 1 KiB of a
// 16 KiB piece) against prose. Timed: the taking in, per block learnt; longest_step_ms is the
// longest stretch without a key test, which is how long a key may wait.
#include "filemem/file_growth.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

#include "base/program_state.h"
#include "bench/bench_boot.h"
#include "bench/bench_files.h"
#include "filemem/file_memory.h"
#include "filemem/file_memory_reload.h"
#include "pc/machine.h"
#include "pc/pc.h"

namespace {

constexpr size_t kChunk = 128u << 10;

std::string ShortLines(size_t bytes) {
    std::string text;
    text.reserve(bytes);
    while (text.size() + 2 <= bytes) text += "x\n";
    return text;
}

std::string Prose(size_t bytes) {
    return bench::OrdinaryText(bytes);
}

struct Kind {
    const char* name;
    std::string (*make)(size_t);
    size_t bytes;  // enough to fill the slots of the heap below
};

const Kind kKinds[] = {{"short lines (yes x)", ShortLines, 3u << 20}, {"prose", Prose, 40u << 20}};

std::string Folder() {
    const char* dir = std::getenv("VEXO_BENCH_DIR");
    return dir ? dir : "/tmp";
}

// args: text kind, far heap in MiB, growth in KiB (0: all the rest at once).
void BM_TakeInGrowingFile(benchmark::State& st) {
    const Kind& kind = kKinds[st.range(0)];
    const std::string text = kind.make(kind.bytes);
    const std::string path = Folder() + "/vexo-bench-growing.txt";
    double longest = 0, spent = 0;
    uint64_t blocks = 0, reads = 0;
    int64_t taken = 0;
    for (auto _ : st) {
        bench::BootForFileMemory(static_cast<size_t>(st.range(1)) << 20);
        const int out = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int in = open(path.c_str(), O_RDONLY);
        if (out < 0 || in < 0 || write(out, text.data(), kChunk) != static_cast<ssize_t>(kChunk)) {
            st.SkipWithError("cannot write the growing file");
            break;
        }
        TFileMem* fm = OpenTFileMem(nullptr, in, 25, 0, 32766);
        double elapsed = 0;
        longest = 0;
        auto step = [&](auto&& work) {
            const auto t0 = std::chrono::steady_clock::now();
            const bool more = work();
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                    .count();
            elapsed += ms;
            if (ms > longest) longest = ms;
            return more;
        };
        size_t have = kChunk;
        const size_t growth = st.range(2) ? static_cast<size_t>(st.range(2)) << 10 : text.size();
        for (;;) {
            // The copy adds a growth; the loop takes it in, then goes on loading between keys.
            if (have < text.size()) {
                const size_t n = std::min(growth, text.size() - have);
                if (pwrite(out, text.data() + have, n, static_cast<off_t>(have)) !=
                    static_cast<ssize_t>(n))
                    break;
                have += n;
                step([&] { return growFile(fm, static_cast<int64_t>(have)); });
            }
            const bool loading = step([&] { return preloadSome(fm); });
            if (!loading && have >= text.size()) break;
        }
        st.SetIterationTime(elapsed / 1000);
        spent = elapsed;
        blocks = slotsInUse(fm);
        reads = fileReads(fm);
        taken = lastLoadedLine(fm);
        destroy(fm, 1);
        close(in);
        close(out);
    }
    unlink(path.c_str());
    st.counters["blocks"] = static_cast<double>(blocks);
    st.counters["us_per_block"] = blocks ? spent * 1000 / static_cast<double>(blocks) : 0;
    st.counters["reads_per_block"] = blocks ? static_cast<double>(reads) / blocks : 0;
    st.counters["lines"] = static_cast<double>(taken);
    st.counters["longest_step_ms"] = longest;
    st.SetLabel(kind.name);
}
BENCHMARK(BM_TakeInGrowingFile)
    ->ArgNames({"text", "heap_MiB", "growth_KiB"})
    ->Args({0, 64, 128})
    ->Args({0, 64, 0})
    ->Args({1, 64, 128})
    ->Args({1, 64, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

// args: text kind, far heap in MiB. Once the slots are full, the rest of a file that came in
// is reached by reloads: a walk through it block by block, as the search or a long move down
// makes it. For short lines each block keeps about 1 KiB of the 16 KiB piece it reads.
void BM_WalkThroughReloads(benchmark::State& st) {
    const Kind& kind = kKinds[st.range(0)];
    const std::string text = kind.make(kind.bytes);
    const std::string path = Folder() + "/vexo-bench-walk.txt";
    if (!bench::WriteRepeated(path, text, text.size())) {
        st.SkipWithError("cannot write the file");
        return;
    }
    const int fd = open(path.c_str(), O_RDONLY);
    uint64_t reads = 0, loads = 0;
    for (auto _ : st) {
        st.PauseTiming();
        bench::BootForFileMemory(static_cast<size_t>(st.range(1)) << 20);
        TFileMem* fm = NewTFileMem(nullptr, fd, 25, 0, 32766);
        const uint64_t reads0 = fileReads(fm), loads0 = blockLoads(fm);
        st.ResumeTiming();
        for (int32_t line = 1;;) {
            const BlockLines b = blockLinesOf(fm, line);
            if (!b.block) {
                if (!fetchLine(fm, line).text) break;
                continue;
            }
            line = b.first + static_cast<int32_t>(b.count);
        }
        st.PauseTiming();
        reads = fileReads(fm) - reads0;
        loads = blockLoads(fm) - loads0;
        destroy(fm, 1);
        st.ResumeTiming();
    }
    close(fd);
    unlink(path.c_str());
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * text.size()));
    st.counters["loads"] = static_cast<double>(loads);
    st.counters["reads_per_load"] = loads ? static_cast<double>(reads) / loads : 0;
    st.SetLabel(kind.name);
}
BENCHMARK(BM_WalkThroughReloads)
    ->ArgNames({"text", "heap_MiB"})
    ->Args({0, 4})
    ->Args({1, 4})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
BENCHMARK_MAIN();
