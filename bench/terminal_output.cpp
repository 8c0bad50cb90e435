// What a frame costs the displays: the terminal's sequences for a full redraw, for a few
// changed cells and for a repeat, and the bordered picture the window and the shots make.
#include <benchmark/benchmark.h>

#include <string>

#include "front/script/frame_image.h"
#include "front/terminal/output.h"

namespace {

pc::Frame BusyFrame(int variant) {
    pc::Frame frame;
    frame.pixels.assign(pc::kFrameWidth * pc::kFrameHeight, pc::Rgb{0, 0, 170});
    for (int r = 0; r < 25; ++r) {
        for (int c = 0; c < 80; ++c) {
            pc::Cell& cell = frame.cells[r][c];
            cell.ch = static_cast<uint8_t>('A' + (r + c + variant) % 60);
            cell.fg = {0, 170, 170};
            cell.bg = r == 24 ? pc::Rgb{85, 85, 255} : pc::Rgb{0, 0, 0};
        }
    }
    return frame;
}

void FullRedraw(benchmark::State& state) {
    const auto mode = state.range(0) ? front::ColourMode::Direct : front::ColourMode::Palette256;
    const pc::Frame frame = BusyFrame(0);
    std::string out;
    size_t bytes = 0;
    for (auto _ : state) {
        front::TerminalScreen screen{.cols = 100, .rows = 30, .colours = mode};
        out.clear();
        front::RenderFrame(&screen, frame, &out);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(FullRedraw)->Arg(1)->Arg(0)->ArgNames({"direct"});

// A scrolled page: every row changes (the smooth scroll's redraw every eighth frame).
void ScrolledPage(benchmark::State& state) {
    const pc::Frame a = BusyFrame(0), b = BusyFrame(1);
    front::TerminalScreen screen{.cols = 80, .rows = 25};
    std::string out;
    front::RenderFrame(&screen, a, &out);
    bool flip = false;
    size_t bytes = 0;
    for (auto _ : state) {
        out.clear();
        front::RenderFrame(&screen, flip ? a : b, &out);
        flip = !flip;
        bytes = out.size();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(ScrolledPage);

// The status line's number changes, nothing else (the most common update).
void FewCells(benchmark::State& state) {
    pc::Frame frame = BusyFrame(0);
    front::TerminalScreen screen{.cols = 80, .rows = 25};
    std::string out;
    front::RenderFrame(&screen, frame, &out);
    int n = 0;
    for (auto _ : state) {
        frame.cells[24][40].ch = static_cast<uint8_t>('0' + n++ % 10);
        out.clear();
        front::RenderFrame(&screen, frame, &out);
    }
}
BENCHMARK(FewCells);

void UnchangedFrame(benchmark::State& state) {
    const pc::Frame frame = BusyFrame(0);
    front::TerminalScreen screen{.cols = 80, .rows = 25};
    std::string out;
    front::RenderFrame(&screen, frame, &out);
    for (auto _ : state) {
        out.clear();
        front::RenderFrame(&screen, frame, &out);
    }
}
BENCHMARK(UnchangedFrame);

void BorderedPicture(benchmark::State& state) {
    const pc::Frame frame = BusyFrame(0);
    front::RgbImage image;
    for (auto _ : state) {
        front::ComposeFrameImage(frame, &image);
        benchmark::DoNotOptimize(image.rgb.data());
    }
}
BENCHMARK(BorderedPicture);

}  // namespace

BENCHMARK_MAIN();
