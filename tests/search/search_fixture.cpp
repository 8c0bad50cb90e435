#include "search/search_fixture.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/program_state.h"
#include "display/console.h"
#include "display/vga.h"
#include "driver/first_screen.h"
#include "editor/history.h"
#include "filemem/file_memory.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "search/search_state.h"
#include "support/vga_state.h"
#include "view/view.h"
#include "view/view_moves.h"

namespace searchtest {

namespace {}  // namespace

void SearchFixture::SetUp() {
    char tmpl[] = "/tmp/vexo-search-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
}

void SearchFixture::TearDown() {
    pc::OnFrame(nullptr);
    onframe = nullptr;
    if (state.view) destroy(state.view, 3);
    if (state.filemem) destroy(state.filemem, 3);
    if (state.history) destroy(state.history, 3);
    state.view = nullptr;
    state.filemem = nullptr;
    state.history = nullptr;
    if (fd >= 0) close(fd);
    ResetSearchState();
    std::filesystem::remove_all(dir);
}

void SearchFixture::Open(const std::string& content, size_t farheap, int wrap,
                         TextEncoding encoding) {
    const std::string path = dir + "/test.txt";
    std::ofstream(path, std::ios::binary) << content;
    // Every step of a walk (a block's lines) is a tick on the virtual clock, and the machine
    // counts those as time spent waiting for keys: a long walk must not end the run as idle.
    pc::Boot(pc::Settings{.farheap = farheap, .virtualclock = true, .idlelimit = 1e6},
             "vexo " + path);
    state = ProgramState{};
    printreq = 0;
    busycell = nullptr;
    ResetSearchState();
    state.screen = SCREEN_GEOMETRY;
    std::strcpy(state.file.name, "test.txt");
    state.history = NewTHistory(nullptr, 10);
    fd = open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    state.file.handle = fd;
    state.filemem = NewTFileMem(nullptr, fd, state.screen.rows, wrap, 32766, encoding);
    state.view = NewTView(nullptr, VIEW_PAGE * state.screen.pagesize, 3, state.filemem);
    EnterViewerLayout();
    DrawFirstScreen();
    frames.clear();
    pc::OnFrame([this](const pc::Frame& frame) {
        const pc::VgaRegisters regs = pc::Registers();
        // The status line stands at video offset 0 whatever the split shows.
        std::string status;
        for (int col = 0; col < 80; ++col) status += static_cast<char>(pc::VideoMemory()[2 * col]);
        frames.push_back(FrameRecord{frame.number, LineCompare(regs), regs.attr[0x11],
                                     state.view ? currentLine(state.view) : 0,
                                     state.view ? state.view->hoff : 0,
                                     std::atoi(status.substr(statuscol, 6).c_str()),
                                     std::atoi(status.substr(statuscol + 7, 3).c_str())});
        if (onframe) onframe(frames.back());
    });
}

void SearchFixture::Prompt(const std::string& text, uint16_t last) {
    uint64_t frame = pc::FrameCount() + 1;
    for (unsigned char ch : text) {
        pc::ScheduleAt(frame, [ch] { pc::PushKey(ch); });
        frame += 2;
    }
    pc::ScheduleAt(frame, [last] { pc::PushKey(last); });
}

LineRef SearchFixture::Line(int32_t line) const {
    EXPECT_TRUE(isLoaded(state.filemem, line, 0)) << "line " << line;
    return getLine(state.filemem, line);
}

uint8_t SearchFixture::AttrAt(int32_t line, int col) const {
    const LineRef ref = Line(line);
    EXPECT_LT(2 * col, ref.len);
    return ref.text[2 * col + 1];
}

uint8_t SearchFixture::ShownAttr(int row, int col) const {
    return pc::VideoMemory()[VIEW_PAGE * state.screen.pagesize + 320 * row + 2 * col + 1];
}

std::string SearchFixture::ConsoleRow(int row) const {
    std::string out;
    for (int col = 0; col < 80; ++col) {
        out += static_cast<char>(pc::VideoMemory()[(row - 1) * 160 + 2 * col]);
    }
    return out;
}

std::vector<int> SearchFixture::LineCompares(uint64_t first) const {
    std::vector<int> out;
    for (const FrameRecord& r : frames) {
        if (r.number >= first) out.push_back(r.linecompare);
    }
    return out;
}

void SearchFixture::GoTo(int32_t line, int hoff) {
    gotoLine(state.view, hoff, line);
    render(state.view);
}

}  // namespace searchtest
