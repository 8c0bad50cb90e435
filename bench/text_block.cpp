// How fast a piece of the file becomes cells and lines: init of a TBlock over texts of
// different kinds, piece after piece as the file memory hands them over, and each vector scan
// on its own.
#include "filemem/text_block.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "base/program_state.h"
#include "bench/bench_files.h"
#include "filemem/block_fill.h"
#include "pc/far_heap.h"

namespace {

constexpr uint16_t kBlockSize = 32766;
constexpr size_t kTextBytes = 32u << 20;

const std::string& Text(int kind) {
    static const std::string texts[] = {
        bench::OrdinaryText(kTextBytes), bench::TabDenseText(kTextBytes),
        bench::LongLine(kTextBytes),     bench::EmptyLines(kTextBytes / 16),
        std::string(kTextBytes, '\0'),   bench::TabDenseText(kTextBytes, true),
        bench::Utf8Text(kTextBytes),     bench::Utf8DenseText(kTextBytes),
        bench::PagerText(kTextBytes)};
    return texts[kind];
}

const char* kKinds[] = {"ordinary",    "tab-dense", "one-line",    "empty-lines", "nuls",
                        "tab-extreme", "utf-8",     "utf-8-dense", "git-and-man"};

// Bytes and tabs per line of a text, for the label.
std::string Shape(const std::string& text) {
    size_t lines = 0, tabs = 0;
    for (char c : text) {
        lines += c == '\n';
        tabs += c == '\t';
    }
    if (lines == 0) return "";
    char s[64];
    std::snprintf(s, sizeof s, " (%.1f B, %.1f tabs a line)",
                  static_cast<double>(text.size()) / static_cast<double>(lines),
                  static_cast<double>(tabs) / static_cast<double>(lines));
    return s;
}

// The whole text, piece by piece: each piece starts where the last block's lines ended.
void Parse(benchmark::State& st, int kind, int wrap, CellScan scan,
           TextEncoding encoding = TextEncoding::Cp437, bool escapes = false) {
    state.screen = SCREEN_GEOMETRY;
    pc::ResetFarHeap(pc::kDefaultFarHeap);
    const std::string& text = Text(kind);
    auto* buf = reinterpret_cast<const uint8_t*>(text.data());
    TBlock* b = NewTBlock(nullptr, 0, kBlockSize, const_cast<uint8_t*>(buf), 0, false, 0);
    size_t blocks = 0;
    for (auto _ : st) {
        for (size_t p = 0; p < text.size();) {
            uint16_t n = static_cast<uint16_t>(std::min<size_t>(kBlockSize / 2, text.size() - p));
            FillBlock(b, 0, buf + p, n, p + n >= text.size(), wrap, 80, scan, encoding, escapes);
            p += b->used;
            ++blocks;
        }
        benchmark::DoNotOptimize(b->dat);
    }
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * text.size()));
    st.counters["blocks"] =
        benchmark::Counter(static_cast<double>(blocks) / static_cast<double>(st.iterations()));
    st.SetLabel(kKinds[kind] + Shape(text) +
                (encoding == TextEncoding::Utf8 ? " read as UTF-8" : "") +
                (escapes ? " with escapes" : ""));
    destroy(b, 1);
}

void BM_Init(benchmark::State& st) {
    Parse(st, static_cast<int>(st.range(0)), static_cast<int>(st.range(1)), CellScan::Best);
}
BENCHMARK(BM_Init)
    ->ArgNames({"kind", "wrap"})
    ->ArgsProduct({{0, 1, 5, 2, 3, 4, 6, 7}, {0}})
    ->Args({0, 1})
    ->Args({0, 2})
    ->Args({2, 1})
    ->Unit(benchmark::kMillisecond);

// arg: kind. Read as UTF-8: the UTF-8 prose, the dense one, and prose in plain ASCII, which a
// file read as UTF-8 may have in many of its blocks.
void BM_Utf8(benchmark::State& st) {
    Parse(st, static_cast<int>(st.range(0)), 0, CellScan::Best, TextEncoding::Utf8);
}
BENCHMARK(BM_Utf8)->ArgName("kind")->Arg(6)->Arg(7)->Arg(0)->Unit(benchmark::kMillisecond);

// arg: kind. A pager's input with its colour escapes and overstrikes decoded, and prose with
// the decoding on, which has none of them and keeps the vector parse.
void BM_Escapes(benchmark::State& st) {
    Parse(st, static_cast<int>(st.range(0)), 0, CellScan::Best, TextEncoding::Cp437, true);
}
BENCHMARK(BM_Escapes)->ArgName("kind")->Arg(8)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_Scan(benchmark::State& st) {
    const auto scan = static_cast<CellScan>(st.range(1));
    if (!CellScanAvailable(scan)) {
        st.SkipWithError("scan not available here");
        return;
    }
    Parse(st, static_cast<int>(st.range(0)), 0, scan);
}
// 1: AVX2, 2: SSE2, 3: word at a time.
BENCHMARK(BM_Scan)
    ->ArgNames({"kind", "scan"})
    ->ArgsProduct({{0, 1}, {1, 2, 3}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
