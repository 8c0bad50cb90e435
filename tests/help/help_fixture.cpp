#include "help_fixture.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/program_state.h"
#include "display/vga.h"
#include "filemem/file_memory.h"
#include "help/help_screen.h"
#include "view/view.h"
#include "view/view_moves.h"

namespace helptest {

const char STATUS_TEXT[] = "vexo  notes.txt  line 1";

std::string AreaText(int k) {
    const uint8_t* row = pc::VideoMemory() + k * 320;
    std::string text;
    for (int x = 0; x < 80; ++x) text += static_cast<char>(row[2 * x]);
    return text;
}

std::vector<uint8_t> AreaAttrs(int k) {
    const uint8_t* row = pc::VideoMemory() + k * 320;
    std::vector<uint8_t> attrs;
    for (int x = 0; x < 80; ++x) attrs.push_back(row[2 * x + 1]);
    return attrs;
}

void HelpFixture::SetUp() {
    char tmpl[] = "/tmp/vexo-help-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    printerpath = dir + "/printer";
}

void HelpFixture::TearDown() {
    if (state.view != nullptr) destroy(state.view, 1);
    if (state.filemem != nullptr) destroy(state.filemem, 1);
    state.view = nullptr;
    state.filemem = nullptr;
    if (fd >= 0) close(fd);
    fd = -1;
    printreq = 0;
    std::filesystem::remove_all(dir);
}

void HelpFixture::Boot(size_t farheap, const std::string& printer) {
    pc::Settings settings{.farheap = farheap,
                          .printer = printer.empty() ? printerpath : printer,
                          // The page as the viewer sends it, for a DOS printer.
                          .printerutf8 = false,
                          .virtualclock = true};
    pc::Boot(settings, "vexo f");
    state.screen = SCREEN_GEOMETRY;
    state.view = nullptr;
    state.filemem = nullptr;
    printreq = 0;
    EnterViewerLayout();
}

void HelpFixture::OpenView(const std::string& text, int hoff) {
    const std::string path = dir + "/notes.txt";
    {
        std::ofstream out(path, std::ios::binary);
        out << text;
    }
    fd = open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    state.filemem = NewTFileMem(nullptr, fd, state.screen.rows, 0, 32766);
    ASSERT_NE(state.filemem, nullptr);
    state.view = NewTView(nullptr, VIEW_PAGE * state.screen.pagesize, 3, state.filemem);
    ASSERT_NE(state.view, nullptr);
    gotoLine(state.view, hoff, 1);
    render(state.view);

    // A status line in the split area's first display row, and something else in the rest of
    // the area the panel covers, which it must overwrite.
    uint8_t* vm = pc::VideoMemory();
    for (int k = 0; k < 12; ++k) {
        for (int x = 0; x < 160; ++x) {
            vm[k * 320 + 2 * x] = 'X';
            vm[k * 320 + 2 * x + 1] = 0x47;
        }
    }
    for (int x = 0; x < 80; ++x) {
        vm[2 * x] = x < static_cast<int>(strlen(STATUS_TEXT)) ? STATUS_TEXT[x] : ' ';
        vm[2 * x + 1] = 0x70;
    }
}

std::string HelpFixture::Printed() const {
    std::ifstream in(printerpath, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

KeyEntry HelpFixture::RunHelp(const std::vector<std::pair<int, uint16_t>>& keys) {
    const uint64_t now = pc::FrameCount();
    for (const auto& [frame, key] : keys) {
        pc::ScheduleAt(now + frame, [key = key] { pc::PushKey(key); });
    }
    KeyEntry entry{};
    EXPECT_EQ(HelpScreen(&entry), &entry);
    return entry;
}

std::string Right(const std::string& s, size_t w) {
    return std::string(w - s.size(), ' ') + s;
}
std::string Left(const std::string& s, size_t w) {
    return s + std::string(w - s.size(), ' ');
}

std::vector<std::string> PrintedLines(const std::string& page) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t at; (at = page.find("\r\n", start)) != std::string::npos; start = at + 2) {
        lines.push_back(page.substr(start, at - start));
    }
    if (start < page.size()) lines.push_back(page.substr(start));
    return lines;
}

}  // namespace helptest
