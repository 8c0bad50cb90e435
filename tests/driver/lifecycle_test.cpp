// The program's whole run: start-up, shut-down, what it restores, the fades, the first page.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/program_state.h"
#include "display/console.h"
#include "display/timer_tick.h"
#include "filemem/file_memory.h"
#include "pc/pc.h"
#include "support/vga_state.h"
#include "view/view.h"
#include "viewer_run.h"

namespace {

using namespace drivertest;

std::string FrameRow(int row) {
    std::string text;
    for (int x = 0; x < 80; ++x) text += static_cast<char>(pc::LastFrame().cells[row][x].ch);
    return text;
}

class Lifecycle : public ViewerRun {
protected:
    std::vector<int> Red(int entry) const {
        std::vector<int> out;
        for (const FrameRecord& r : frames) out.push_back(r.dac[entry][0]);
        return out;
    }
    size_t IndexOf(uint64_t frame) const {
        for (size_t i = 0; i < frames.size(); ++i)
            if (frames[i].number == frame) return i;
        ADD_FAILURE() << "no record of frame " << frame;
        return frames.size();
    }
    // Index of the first recorded frame, from index from, on which entry's red is value.
    size_t FirstWith(int entry, int value, size_t from = 0) const {
        for (size_t i = from; i < frames.size(); ++i)
            if (frames[i].dac[entry][0] == value) return i;
        ADD_FAILURE() << "entry " << entry << " never had red " << value;
        return frames.size();
    }
};

TEST_F(Lifecycle, NormalQuitRestoresScreenPaletteCursorAndLocks) {
    const std::string path = WriteFile("text.txt", Lines(100));
    Boot(path);
    pc::SetShiftFlags(KF_NUM, KF_SCROLL | KF_CAPS);
    const std::vector<uint8_t> screen(pc::VideoMemory(), pc::VideoMemory() + 0x6000);
    const pc::VgaRegisters before = pc::Registers();
    uint8_t row = 0, col = 0;
    BiosGetCursorPos(&row, &col);
    const InterruptHandler tick1c = DosGetVect(0x1C);
    const InterruptHandler print05 = DosGetVect(0x05);

    bool installed = false;
    At(VIEWING,
       [&] { installed = DosGetVect(0x1C) == TimerTick && DosGetVect(0x05) == PrintScreenHook; });
    At(VIEWING + 5, [] { pc::SetShiftFlags(KF_SCROLL, 0); });  // toggled while viewing
    At(VIEWING + 6, [] { pc::SetShiftFlags(KF_CAPS, KF_NUM); });
    KeyAt(VIEWING + 10, KEY_PGDN);
    KeyAt(VIEWING + 400, KEY_ESC);
    EXPECT_EQ(Run(path), 0);
    EXPECT_TRUE(installed) << "handlers in place while viewing";

    EXPECT_EQ(std::vector<uint8_t>(pc::VideoMemory(), pc::VideoMemory() + 0x6000), screen);
    const pc::VgaRegisters after = pc::Registers();
    EXPECT_EQ(0, std::memcmp(after.dac, before.dac, sizeof before.dac));
    EXPECT_EQ(after.crtc[0x13], 0x28) << "80 cells per row again";
    EXPECT_EQ(after.crtc[0x0C], 0);
    EXPECT_EQ(after.crtc[0x0D], 0);
    EXPECT_EQ(after.crtc[0x08], 0);
    EXPECT_EQ(LineCompare(after), 0x3FF);
    EXPECT_NE(after.attr[0x10] & 0x08, 0) << "blink on";
    EXPECT_EQ(after.attr[0x10] & 0x20, 0) << "panning mode off";
    EXPECT_EQ(after.attr[0x13] & 0x0F, 8);
    uint8_t row2 = 0, col2 = 0;
    BiosGetCursorPos(&row2, &col2);
    EXPECT_EQ(row2, row);
    EXPECT_EQ(col2, col);
    EXPECT_EQ(BiosShiftFlags() & (KF_SCROLL | KF_NUM | KF_CAPS), KF_NUM);
    EXPECT_EQ(DosGetVect(0x1C), tick1c);
    EXPECT_EQ(DosGetVect(0x05), print05);
    EXPECT_EQ(gettextattr(), 0x07);
    EXPECT_EQ(state.view, nullptr);
    EXPECT_EQ(state.filemem, nullptr);
    EXPECT_EQ(state.history, nullptr);
}

TEST_F(Lifecycle, ViewerLayoutWhileViewing) {
    const std::string path = WriteFile("text.txt", Lines(100));
    Boot(path);
    pc::VgaRegisters regs{};
    std::string status;
    uint8_t* cell = nullptr;
    uint8_t celltext = 0;
    At(VIEWING, [&] {
        regs = pc::Registers();
        status = FrameRow(24);
        cell = busycell;
        celltext = *busycell;
    });
    KeyAt(VIEWING + 5, KEY_ESC);
    ASSERT_EQ(Run(path), 0);
    EXPECT_EQ(regs.crtc[0x13], 0x50);
    EXPECT_EQ((regs.crtc[0x0C] << 8) | regs.crtc[0x0D], 8000);
    EXPECT_EQ(LineCompare(regs), 383);
    EXPECT_EQ(regs.attr[0x10] & 0x08, 0) << "blink off";
    EXPECT_NE(regs.attr[0x10] & 0x20, 0) << "panning mode on";
    EXPECT_EQ(regs.dac[5][0], 0);
    EXPECT_EQ(regs.dac[5][1], 0);
    EXPECT_EQ(regs.dac[5][2], 15);
    EXPECT_EQ(regs.dac[20][0], 63);
    EXPECT_EQ(regs.dac[20][1], 63);
    EXPECT_EQ(status.substr(statuscol, 10), "000004:000");
    EXPECT_EQ(cell, pc::VideoMemory() + 2 * (statuscol + 6));
    EXPECT_EQ(celltext, ':');
}

TEST_F(Lifecycle, FadesStepEveryFrameOutAndIn) {
    const std::string path = WriteFile("text.txt", Lines(100));
    Boot(path);
    KeyAt(VIEWING, KEY_ESC);
    ASSERT_EQ(Run(path), 0);
    const std::vector<int> white = Red(63);  // 63 in the user's and in the viewer's palette
    const std::vector<int> grey = Red(7);    // 42 in both
    std::vector<int> down, up, downgrey, upgrey;
    for (int v = 63; v >= 0; v -= 3) down.push_back(v);
    for (int v = 0; v <= 63; v += 3) up.push_back(v);
    for (int v = 42; v >= 0; v -= 3) downgrey.push_back(v);
    for (int v = 0; v <= 42; v += 3) upgrey.push_back(v);
    downgrey.resize(22, 0);
    upgrey.resize(22, 42);
    ASSERT_EQ(down.size(), 22u);
    for (const char* when : {"start-up", "shut-down"}) {
        // The shut-down's fades come after the viewing frames.
        const size_t from = std::string(when) == "start-up" ? 0 : IndexOf(VIEWING);
        const size_t first = FirstWith(63, 60, from) - 1;  // the fade's first step keeps 63
        // The program ends right after the last step of its last fade: no frame shows that
        // step, the DAC holds it (checked where the restored state is).
        const size_t shown = std::min<size_t>(44, white.size() - first);
        ASSERT_GE(shown, 43u) << when;
        std::vector<int> w(white.begin() + first, white.begin() + first + shown);
        std::vector<int> g(grey.begin() + first, grey.begin() + first + shown);
        w.resize(44, 63);
        g.resize(44, 42);
        EXPECT_EQ(std::vector<int>(w.begin(), w.begin() + 22), down) << when;
        EXPECT_EQ(std::vector<int>(w.begin() + 22, w.end()), up) << when;
        EXPECT_EQ(std::vector<int>(g.begin(), g.begin() + 22), downgrey) << when;
        EXPECT_EQ(std::vector<int>(g.begin() + 22, g.end()), upgrey) << when;
    }
}

struct ShortCase {
    int lines;
    int32_t top;
};

class FirstPage : public Lifecycle, public testing::WithParamInterface<ShortCase> {};

TEST_P(FirstPage, ShortFileShowsItsLastLineOnTheMarginRow) {
    const ShortCase c = GetParam();
    const std::string path = WriteFile("short.txt", Lines(c.lines));
    Boot(path);
    std::vector<std::string> rows;
    At(VIEWING, [&] {
        for (int r = 0; r < 5; ++r) rows.push_back(FrameRow(r).substr(0, 6));
    });
    KeyAt(VIEWING + 5, KEY_ESC);
    ASSERT_EQ(Run(path), 0);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(Record(VIEWING).top, c.top);
    for (int r = 0; r < 5; ++r) {
        const int line = c.top + r;
        const std::string want = line >= 1 && line <= c.lines ? "line " + std::to_string(line) : "";
        EXPECT_EQ(rows[r].substr(0, want.size()), want) << "row " << r;
        // Blank rows are filled with the text background in character and attribute: 0.
        if (want.empty()) {
            EXPECT_EQ(rows[r], std::string(6, '\0')) << "row " << r;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, FirstPage,
                         testing::Values(ShortCase{1, -2}, ShortCase{2, -1}, ShortCase{3, 0},
                                         ShortCase{4, 1}),
                         [](const auto& p) { return std::to_string(p.param.lines) + "Lines"; });

TEST_F(Lifecycle, PipeModeViewsStandardInputThroughANamelessCopy) {
    const std::string input = WriteFile("input", "piped line 1\npiped line 2\n" + Lines(40));
    const std::string path = WriteFile("unused.txt", "x\n");
    Boot(path);
    EXPECT_EXIT(
        {
            const int fd = open(input.c_str(), O_RDONLY);
            dup2(fd, 0);
            std::string shown;
            std::string name;
            nlink_t links = 1;
            At(VIEWING, [&] {
                shown = FrameRow(0).substr(0, 12);
                name = state.file.name;
                struct stat st {};
                if (fstat(state.file.handle, &st) == 0) links = st.st_nlink;
            });
            KeyAt(VIEWING + 5, KEY_ESC);
            const int rc = Run(std::vector<std::string>{"-pipe"});
            std::exit(
                rc == 0 && links == 0 && name == "stdin" && shown == "piped line 1" ? 0 : 10 + rc);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(Lifecycle, EmptyFileEndsWithExitCodeZero) {
    const std::string path = WriteFile("empty.txt", "");
    Boot(path);
    EXPECT_EXIT(Run(path), testing::ExitedWithCode(0), "vexo: File has 0 bytes");
}

// A file whose every display line fills a block of its own: "long N" and its first 16,382
// cells, then the rest of the line. Each screen's lines lie in 26 blocks.
std::string LinesOfABlockEach(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += "long " + std::to_string(i) + std::string(20000, 'x') + "\n";
    return text;
}

// Far memory that cannot hold every screen: rather than show screens with empty rows, the
// program ends before the viewer comes up, saying what it has and what it needs.
TEST_F(Lifecycle, FarMemoryTooSmallForEveryScreenEndsTheProgram) {
    const std::string path = WriteFile("long.txt", LinesOfABlockEach(60));
    const std::string needed =
        std::to_string((farMemoryForAnyScreen(SCREEN_GEOMETRY.rows, 32766) + 1023) / 1024);
    for (size_t heap : {size_t{100} << 10, size_t{120} << 10, size_t{1} << 20}) {
        Boot(path, heap);
        EXPECT_EXIT(Run(path), testing::ExitedWithCode(1),
                    "^vexo: TFileMem: Out of memory: [0-9]+k of far memory free, " + needed +
                        "k needed.\n$")
            << heap;
    }
}

// At the smallest far heap the README names, every row of every screen shows its line.
TEST_F(Lifecycle, EveryRowShowsItsLineAtTheSmallestFarHeap) {
    constexpr int kLines = 2 * 60;
    const std::string path = WriteFile("long.txt", LinesOfABlockEach(kLines / 2));
    Boot(path, size_t{2} << 20);
    std::vector<std::string> wrong;
    int looked = 0;
    auto look = [&] {
        ++looked;
        for (int row = 0; row < 24; ++row) {
            const int32_t line = state.view->top + row;
            // Rows outside the file are empty cells.
            const char want = line < 1 || line > kLines ? '\0' : line % 2 ? 'l' : 'x';
            if (FrameRow(row)[0] != want)
                wrong.push_back("line " + std::to_string(line) + " on row " + std::to_string(row) +
                                ": '" + FrameRow(row).substr(0, 12) + "'");
        }
    };
    uint64_t f = VIEWING;
    for (uint16_t key : {KEY_PGDN, KEY_PGDN, KEY_PGDN, KEY_PGDN, KEY_PGDN, KEY_PGUP, KEY_PGUP,
                         KEY_CTRL_PGDN, KEY_PGUP, KEY_CTRL_PGUP}) {
        KeyAt(f += 20, key);
        At(f + 10, look);
    }
    KeyAt(f + 20, KEY_ESC);
    EXPECT_EQ(Run(path), 0);
    EXPECT_EQ(looked, 10);
    EXPECT_EQ(wrong, std::vector<std::string>{});
}

TEST_F(Lifecycle, NoArgumentsShowsTheTitleScreenOnly) {
    Boot("");
    EXPECT_EXIT(
        {
            for (int f = 50; f < 3000; f += 50) KeyAt(f, KEY_X);
            Run(std::vector<std::string>{});
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
