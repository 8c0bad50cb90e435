#include "viewer_run.h"

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/program_state.h"
#include "display/timer_tick.h"
#include "driver/vexo_main.h"
#include "view/view.h"

namespace drivertest {

std::string Lines(int count, int width) {
    std::string text;
    for (int i = 1; i <= count; ++i) {
        std::string line = "line " + std::to_string(i);
        if (static_cast<int>(line.size()) < width) line.append(width - line.size(), '-');
        text += line + "\n";
    }
    return text;
}

namespace {

int32_t ShownLine(const std::string& row) {
    if (row.rfind("line ", 0) != 0) return 0;
    return static_cast<int32_t>(std::strtol(row.c_str() + 5, nullptr, 10));
}

// Death tests end their child process inside the program, past TearDown: the folders made
// there go when that process exits.
std::vector<std::string>& FoldersToRemove() {
    // Never destroyed: the exit handler runs after static destructors may have.
    static auto* folders = new std::vector<std::string>;
    return *folders;
}

void RemoveFoldersAtExit() {
    for (const std::string& folder : FoldersToRemove()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
}

}  // namespace

void ViewerRun::SetUp() {
    char tmpl[] = "/tmp/vexo-driver-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    static const bool registered = std::atexit(RemoveFoldersAtExit) == 0;
    (void)registered;
    FoldersToRemove().push_back(dir);
}

void ViewerRun::TearDown() {
    std::filesystem::remove_all(dir);
}

std::string ViewerRun::WriteFile(const std::string& name, const std::string& content) {
    const std::string path = dir + "/" + name;
    std::ofstream out(path, std::ios::binary);
    out << content;
    return path;
}

void ViewerRun::Boot(const std::string& path, size_t farheap) {
    pc::Settings settings{.farheap = farheap, .printer = dir + "/printer", .virtualclock = true};
    pc::Boot(settings, "vexo " + path);
    // The program-wide variables start as a fresh program finds them.
    state = ProgramState{};
    animspeed = 1;
    animup = 0;
    animinit = 0;
    statuscol = 0;
    printreq = 0;
    busycell = nullptr;
    tick = TickState{};
    frames.clear();
    pc::OnFrame([this](const pc::Frame& frame) {
        FrameRecord r{};
        r.number = frame.number;
        const pc::VgaRegisters regs = pc::Registers();
        r.presetrowscan = regs.crtc[0x08];
        r.panning = regs.attr[0x13] & 0x0F;
        r.linecompare =
            regs.crtc[0x18] | ((regs.crtc[0x07] >> 4) & 1) << 8 | ((regs.crtc[0x09] >> 6) & 1) << 9;
        r.top = state.view ? state.view->top : 0;
        r.hoff = state.view ? state.view->hoff : 0;
        r.busychar = busycell ? *busycell : 0;
        std::memcpy(r.dac, regs.dac, sizeof r.dac);
        for (int x = 0; x < 80; ++x) {
            r.toprow += static_cast<char>(frame.cells[0][x].ch);
            r.statusrow += static_cast<char>(frame.cells[24][x].ch);
            r.textrow23 += static_cast<char>(frame.cells[23][x].ch);
        }
        r.shownline = ShownLine(r.toprow);
        frames.push_back(r);
    });
}

void ViewerRun::KeyAt(uint64_t frame, uint16_t key) {
    // Actions run at the retrace that ends their frame, so the one before this frame's scan.
    pc::ScheduleAt(frame - 1, [key] { pc::PushKey(key); });
}

void ViewerRun::At(uint64_t frame, std::function<void()> action) {
    pc::ScheduleAt(frame, std::move(action));
}

int ViewerRun::Run(const std::string& path) {
    return Run(std::vector<std::string>{path});
}

int ViewerRun::Run(const std::vector<std::string>& args) {
    std::vector<std::string> words{"vexo"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    return VexoMain(static_cast<int>(words.size()), argv.data());
}

std::vector<FrameRecord> ViewerRun::From(uint64_t first, size_t count) const {
    std::vector<FrameRecord> out;
    for (const FrameRecord& r : frames)
        if (r.number >= first && out.size() < count) out.push_back(r);
    return out;
}

std::vector<int> ViewerRun::Presets(uint64_t first, size_t count) const {
    std::vector<int> out;
    for (const FrameRecord& r : From(first, count)) out.push_back(r.presetrowscan);
    return out;
}

std::vector<int> ViewerRun::Pannings(uint64_t first, size_t count) const {
    std::vector<int> out;
    for (const FrameRecord& r : From(first, count)) out.push_back(r.panning);
    return out;
}

std::vector<int> ViewerRun::Tops(uint64_t first, size_t count) const {
    std::vector<int> out;
    for (const FrameRecord& r : From(first, count)) out.push_back(r.top);
    return out;
}

std::vector<int> ViewerRun::Positions(uint64_t first, uint64_t last) const {
    std::vector<int> out;
    for (const FrameRecord& r : frames)
        if (r.number >= first && r.number <= last)
            out.push_back(16 * r.shownline + r.presetrowscan);
    return out;
}

const FrameRecord& ViewerRun::Record(uint64_t frame) const {
    for (const FrameRecord& r : frames)
        if (r.number == frame) return r;
    static const FrameRecord none{};
    ADD_FAILURE() << "no record of frame " << frame;
    return none;
}

uint64_t ViewerRun::LastMove(uint64_t first) const {
    uint64_t last = 0;
    for (size_t i = 1; i < frames.size(); ++i)
        if (frames[i].number >= first && frames[i].top != frames[i - 1].top)
            last = frames[i].number;
    return last;
}

}  // namespace drivertest
