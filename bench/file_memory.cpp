// The file memory on real files in the page cache: start-up (the constructor loads blocks
// until memory is full) against the far-heap size and what of it the first screen waits for,
// the way to the end of a 1 GiB file, paging through it with the reloads that costs, and a
// line already in memory against the number of slots. bench_file_memory --make-files DIR writes the
// files that bench/run uses.
#include "filemem/file_memory.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/program_state.h"
#include "bench/bench_boot.h"
#include "bench/bench_files.h"
#include "filemem/file_memory_record.h"
#include "filemem/file_memory_reload.h"
#include "pc/far_heap.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "view/view.h"
#include "view/view_moves.h"

namespace {

constexpr int32_t kEndOfText = 0x7FFFFFD0;

struct BenchFile {
    const char* name;
    size_t bytes;
    std::string (*make)(size_t);
};

std::string Ordinary(size_t n) {
    return bench::OrdinaryText(n);
}
std::string Tabs(size_t n) {
    return bench::TabDenseText(n);
}
std::string Long(size_t n) {
    return bench::LongLine(n);
}
std::string Empty(size_t n) {
    return bench::EmptyLines(n);
}

// The files of bench/run; big.txt repeats 64 MiB of ordinary text.
const BenchFile kFiles[] = {{"ordinary.txt", 64u << 20, Ordinary},
                            {"tabs.txt", 64u << 20, Tabs},
                            {"longline.txt", 100000000, Long},
                            {"empty.txt", 32768, Empty},
                            {"big.txt", size_t{1} << 30, Ordinary}};

std::string Dir() {
    const char* dir = std::getenv("VEXO_BENCH_DIR");
    return dir ? dir : "/tmp/vexo-bench-files";
}

bool MakeFiles(const std::string& dir) {
    mkdir(dir.c_str(), 0700);
    for (const BenchFile& f : kFiles) {
        const std::string path = dir + "/" + f.name;
        struct stat st {};
        if (stat(path.c_str(), &st) == 0 && static_cast<size_t>(st.st_size) == f.bytes) continue;
        const std::string piece = f.make(std::min<size_t>(f.bytes, 64u << 20));
        if (!bench::WriteRepeated(path, piece, f.bytes)) return false;
    }
    return true;
}

std::string PathOf(const char* name) {
    static bool made = MakeFiles(Dir());
    if (!made) std::fprintf(stderr, "cannot write the files into %s\n", Dir().c_str());
    return Dir() + "/" + name;
}

size_t MiB(int64_t n) {
    return static_cast<size_t>(n) << 20;
}

double ResidentMiB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

// arg: far heap in MiB. What the viewer holds after End of Text on big.txt, beyond what the
// process held before: the far heap it fills and the block table. It runs first, before any
// other benchmark has grown the process's own heap.
void BM_MemoryAtTheEnd(benchmark::State& st) {
    const std::string path = PathOf("big.txt");
    const int fd = open(path.c_str(), O_RDONLY);
    double grown = 0, farused = 0, table = 0;
    for (auto _ : st) {
        bench::BootForFileMemory(MiB(st.range(0)));
        const double before = ResidentMiB();
        TFileMem* fm = NewTFileMem(nullptr, fd, 25, 0, 32766);
        fetchLine(fm, kEndOfText);
        grown = ResidentMiB() - before;
        farused = static_cast<double>(pc::FarHeapCapacity() - farcoreleft()) / 1048576.0;
        table =
            static_cast<double>(fm->binfocap) * (sizeof(BlockInfo) + sizeof(int32_t)) / 1048576.0;
        destroy(fm, 1);
    }
    close(fd);
    st.counters["heap_MiB"] = static_cast<double>(st.range(0));
    st.counters["far_used_MiB"] = farused;
    st.counters["block_table_MiB"] = table;
    st.counters["resident_growth_MiB"] = grown;
}
BENCHMARK(BM_MemoryAtTheEnd)
    ->ArgName("heap_MiB")
    ->Arg(64)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// arg: far heap in KiB. The constructor on big.txt: it reads until the slots are full.
void BM_StartUp(benchmark::State& st) {
    const std::string path = PathOf("big.txt");
    const int fd = open(path.c_str(), O_RDONLY);
    uint32_t slots = 0;
    for (auto _ : st) {
        bench::BootForFileMemory(static_cast<size_t>(st.range(0)) << 10);
        TFileMem* fm = NewTFileMem(nullptr, fd, 25, 0, 32766);
        slots = slotsInUse(fm);
        destroy(fm, 1);
    }
    close(fd);
    st.counters["slots"] = slots;
    st.counters["MB_read"] = slots * 16383.0 / 1e6;
}
BENCHMARK(BM_StartUp)
    ->ArgName("heap_KiB")
    ->Arg(600)
    ->Arg(16 << 10)
    ->Arg(32 << 10)
    ->Arg(64 << 10)
    ->Arg(128 << 10)
    ->Arg(256 << 10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// args: file, far heap in MiB. End of Text after the start-up, as the view does it: gotoLine to
// 0x7FFFFFD0, which learns every block of the file. Only the End is timed; the start-up before
// it (the constructor loading blocks until the far heap is full) is its own counter.
void BM_GotoEnd(benchmark::State& st) {
    const BenchFile& f = kFiles[st.range(0)];
    const std::string path = PathOf(f.name);
    const int fd = open(path.c_str(), O_RDONLY);
    int32_t last = 0;
    uint64_t reads = 0;
    double startup = 0;
    for (auto _ : st) {
        bench::BootForFileMemory(MiB(st.range(1)));
        auto t0 = std::chrono::steady_clock::now();
        TFileMem* fm = NewTFileMem(nullptr, fd, 25, 0, 32766);
        TView* v = NewTView(nullptr, 16000, 3, fm);
        auto t1 = std::chrono::steady_clock::now();
        gotoLine(v, 0, kEndOfText);
        auto t2 = std::chrono::steady_clock::now();
        st.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
        startup += std::chrono::duration<double, std::milli>(t1 - t0).count();
        last = lastline(fm);
        reads = fileReads(fm);
        benchmark::DoNotOptimize(v->rowtab[3].text);
        destroy(v, 3);
        destroy(fm, 1);
    }
    close(fd);
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * f.bytes));
    st.counters["lines"] = last;
    st.counters["reads"] = static_cast<double>(reads);
    st.counters["startup_ms"] = startup / static_cast<double>(st.iterations());
    st.SetLabel(f.name);
}
BENCHMARK(BM_GotoEnd)
    ->ArgNames({"file", "heap_MiB"})
    ->Args({4, 64})
    ->Args({4, 16})
    ->Args({4, 256})
    ->Args({0, 64})
    ->Args({1, 64})
    ->Args({2, 64})
    ->Args({3, 64})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);  // each run starts up untimed, which can take longer than the End

// arg: 1 to read the file as UTF-8. End of Text on a file of the user's, named by
// $VEXO_BENCH_END_FILE (bench/vs_less_utf8.sh's corpus of manual pages, say), with the far heap
// the program has, after the slots have filled as they do while the program waits for the key:
// only the End is timed. Skipped when it is not set.
void BM_GotoEndOfFile(benchmark::State& st) {
    const char* path = std::getenv("VEXO_BENCH_END_FILE");
    const int fd = path ? open(path, O_RDONLY) : -1;
    if (fd < 0) {
        st.SkipWithError("VEXO_BENCH_END_FILE names no file");
        return;
    }
    const TextEncoding encoding = st.range(0) ? TextEncoding::Utf8 : TextEncoding::Cp437;
    int32_t last = 0;
    for (auto _ : st) {
        bench::BootForFileMemory(pc::kDefaultFarHeap);
        TFileMem* fm = NewTFileMem(nullptr, fd, 25, 0, 32766, encoding);
        TView* v = NewTView(nullptr, 16000, 3, fm);
        const auto t0 = std::chrono::steady_clock::now();
        gotoLine(v, 0, kEndOfText);
        st.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        last = lastline(fm);
        benchmark::DoNotOptimize(v->rowtab[3].text);
        destroy(v, 3);
        destroy(fm, 1);
    }
    close(fd);
    st.counters["lines"] = last;
    st.SetLabel(path);
}
BENCHMARK(BM_GotoEndOfFile)
    ->ArgName("utf8")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// arg: far heap in MiB. What the program's start waits for before its first page: the file
// memory's first screen of big.txt (the rest of its blocks come while it waits for keys).
void BM_FirstScreen(benchmark::State& st) {
    const std::string path = PathOf("big.txt");
    const int fd = open(path.c_str(), O_RDONLY);
    uint32_t slots = 0;
    for (auto _ : st) {
        bench::BootForFileMemory(MiB(st.range(0)));
        TFileMem* fm = OpenTFileMem(nullptr, fd, 25, 0, 32766);
        slots = slotsInUse(fm);
        destroy(fm, 1);
    }
    close(fd);
    st.counters["slots"] = slots;
}
BENCHMARK(BM_FirstScreen)
    ->ArgName("heap_MiB")
    ->Arg(64)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// arg: far heap in MiB. Page Down through the first 256 MiB of big.txt, 23 rows at a time as
// the key does: how often a page needs a reload and how long the longest page takes.
void BM_PageThrough(benchmark::State& st) {
    const std::string path = PathOf("big.txt");
    const int fd = open(path.c_str(), O_RDONLY);
    double longest = 0;
    uint64_t batches = 0, pages = 0;
    for (auto _ : st) {
        bench::BootForFileMemory(MiB(st.range(0)));
        TFileMem* fm = NewTFileMem(nullptr, fd, 25, 0, 32766);
        TView* v = NewTView(nullptr, 16000, 3, fm);
        refill(v);
        const int64_t stop = (int64_t{256} << 20) / 60;  // lines of about 60 bytes
        longest = 0;
        batches = pages = 0;
        while (v->top < stop) {
            const uint64_t loads = blockLoads(fm);
            auto t0 = std::chrono::steady_clock::now();
            moveRows(v, 23);
            render(v);
            double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                    .count();
            if (blockLoads(fm) != loads) ++batches;
            if (ms > longest) longest = ms;
            ++pages;
        }
        destroy(v, 3);
        destroy(fm, 1);
    }
    close(fd);
    st.counters["pages"] = static_cast<double>(pages);
    st.counters["reloads"] = static_cast<double>(batches);
    st.counters["pages_per_reload"] =
        batches ? static_cast<double>(pages) / static_cast<double>(batches) : 0;
    st.counters["longest_page_ms"] = longest;
}
BENCHMARK(BM_PageThrough)
    ->ArgName("heap_MiB")
    ->Arg(1)
    ->Arg(16)
    ->Arg(64)
    ->Arg(256)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// arg: far heap in MiB. A screen whose lines are all in memory: fetchLine and the 25 lines
// after it, as the view's refill asks for them. The whole file is known first, so that only
// the number of slots changes from one heap to the next.
void BM_ScreenInMemory(benchmark::State& st) {
    const std::string path = PathOf("big.txt");
    const int fd = open(path.c_str(), O_RDONLY);
    bench::BootForFileMemory(MiB(st.range(0)));
    TFileMem* fm = NewTFileMem(nullptr, fd, 25, 0, 32766);
    fetchLine(fm, kEndOfText);
    // Sixteen screens spread over all the slots, the same number for every heap, so that the
    // caches see the same amount of memory and the slots are what changes.
    std::vector<int32_t> loaded, tops;
    for (int32_t line = 1; line < lastline(fm); line += 997)
        if (isLoaded(fm, line, 25)) loaded.push_back(line);
    for (size_t k = 0; k < 16; ++k) tops.push_back(loaded[k * loaded.size() / 16]);
    size_t k = 0;
    for (auto _ : st) {
        benchmark::DoNotOptimize(fetchLine(fm, tops[k]));
        for (int n = 0; n < 25; ++n) benchmark::DoNotOptimize(nextLine(fm));
        k = k + 1 == tops.size() ? 0 : k + 1;
    }
    st.counters["slots"] = slotsInUse(fm);
    st.counters["screens"] = static_cast<double>(tops.size());
    destroy(fm, 1);
    close(fd);
}
BENCHMARK(BM_ScreenInMemory)->ArgName("heap_MiB")->Arg(1)->Arg(16)->Arg(64)->Arg(256)->Arg(1024);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--make-files") == 0) {
        setenv("VEXO_BENCH_DIR", argv[2], 1);
        return MakeFiles(argv[2]) ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
