// The status line: its pieces, colours and padding for every name length, in video memory.
#include "display/status_line.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/program_state.h"
#include "display/console.h"
#include "display/timer_tick.h"
#include "pc/machine.h"
#include "view/view.h"

namespace {

// The row as code page 437 text and as one attribute per cell.
struct Row {
    std::string text;
    std::string attrs;
};

Row Expected(const std::string& name, const std::string& left, const std::string& right,
             const std::string& line) {
    Row r;
    auto add = [&r](const std::string& text, uint8_t attr) {
        r.text += text;
        r.attrs += std::string(text.size(), static_cast<char>(attr));
    };
    add(left, 0x19);
    add("-=\xF0[", 0x9B);
    add("v", 0x96);
    add("exo", 0x9E);
    add("\xF9", 0x9B);
    add(name, 0x9F);
    add("]\xF0=-", 0x9B);
    add("\xB0\xB1\xB0", 0x91);
    add("-=\xF0[", 0x9B);
    add(line, 0x9F);
    add(":", 0x9B);
    add("000", 0x9F);
    add("]\xF0=-", 0x9B);
    add("\xB0\xB1\xB0", 0x91);
    add("-=\xF0[", 0x9B);
    add("F1", 0x9E);
    add("\xF9", 0x9B);
    add("Help ", 0x9F);
    add("Esc", 0x9E);
    add("\xF9", 0x9B);
    add("Quit", 0x9F);
    add("]\xF0=-", 0x9B);
    add(right, 0x19);
    return r;
}

// Video memory from offset 0: the status line, and from 160 the console's hidden second row.
Row Shown(int from, int cells) {
    const uint8_t* video = pc::VideoMemory();
    Row r;
    for (int i = from; i < from + cells; ++i) {
        r.text += static_cast<char>(video[2 * i]);
        r.attrs += static_cast<char>(video[2 * i + 1]);
    }
    return r;
}

class StatusLineTest : public testing::Test {
protected:
    void SetUp() override {
        pc::Boot(pc::Settings{.virtualclock = true}, "vexo");
        state = ProgramState{};
        state.screen = SCREEN_GEOMETRY;
        view = TView{};
        view.margin = 3;
        state.view = &view;
        std::memset(pc::VideoMemory(), 0, 2 * 320);
    }
    void TearDown() override { state.view = nullptr; }

    void Show(const char* name, int32_t line, uint8_t hoff = 0) {
        std::strncpy(state.file.name, name, sizeof state.file.name - 1);
        view.top = line - view.margin;
        view.hoff = hoff;
    }

    TView view;
};

struct NameCase {
    const char* name;
    const char* left;   // the pad before the frame
    const char* right;  // the pad after the last frame
    uint8_t statuscol;
};

class StatusLineNames : public StatusLineTest, public testing::WithParamInterface<NameCase> {};

TEST_P(StatusLineNames, FillsExactlyOneRow) {
    const NameCase c = GetParam();
    Show(c.name, 42);
    const uint8_t col = DrawStatusLine();
    EXPECT_EQ(col, c.statuscol);
    const Row want = Expected(c.name, c.left, c.right, "000042");
    ASSERT_EQ(want.text.size(), 80u);
    const Row got = Shown(0, 80);
    EXPECT_EQ(got.text, want.text);
    EXPECT_EQ(got.attrs, want.attrs);
    EXPECT_EQ(got.text.substr(col, 7), "000042:");
    // The console's cursor has moved on to its second row, which is out of sight.
    EXPECT_EQ(wherex(), 1);
    EXPECT_EQ(wherey(), 2);
    EXPECT_EQ(pc::VideoMemory()[160], 0) << "nothing spills over an 80-character row";
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, StatusLineNames,
    testing::Values(NameCase{"a", "      \xB0\xB1\xB2", "\xB2\xB1\xB0      ", 30},
                    NameCase{"a.txt", "    \xB0\xB1\xB2", "\xB2\xB1\xB0    ", 32},
                    NameCase{"readme.txt", " \xB0\xB1\xB2", "\xB2\xB1\xB0  ", 34},
                    NameCase{"longname.txt", "\xB0\xB1\xB2", "\xB2\xB1\xB0 ", 35}),
    [](const auto& p) { return "Name" + std::to_string(std::strlen(p.param.name)); });

TEST_F(StatusLineTest, ShowsTheHorizontalOffset) {
    Show("a.txt", 7, 80);
    const uint8_t col = DrawStatusLine();
    EXPECT_EQ(Shown(col, 10).text, "000007:080");
}

TEST_F(StatusLineTest, SevenDigitLinePushesTheRowOnePlaceRight) {
    Show("readme.txt", 1234567);
    const uint8_t col = DrawStatusLine();
    EXPECT_EQ(col, 34) << "the start-up's column is kept for the six-digit field";
    const Row want = Expected("readme.txt", " \xB0\xB1\xB2", "\xB2\xB1\xB0  ", "1234567");
    ASSERT_EQ(want.text.size(), 81u);
    const Row got = Shown(0, 80);
    EXPECT_EQ(got.text, want.text.substr(0, 80));
    EXPECT_EQ(got.attrs, want.attrs.substr(0, 80));
    // The 81st character lands on the console's hidden second row, cell 80 of the display row.
    const Row spill = Shown(80, 1);
    EXPECT_EQ(spill.text, " ");
    EXPECT_EQ(spill.attrs, "\x19");
    EXPECT_EQ(wherex(), 2);
    EXPECT_EQ(wherey(), 2);
}

// The busy spinner turns in the cell right after the line number, however many digits it
// has, and covers none of them; when it stops, the ':' is back where the row has it.
TEST_F(StatusLineTest, SpinnerTurnsInTheCellAfterTheLineNumber) {
    const struct {
        int32_t line;
        const char* digits;
    } cases[] = {
        {42, "000042"}, {1234567, "1234567"}, {2094264, "2094264"}, {2147483600, "2147483600"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.digits);
        Show("a.txt", c.line);
        const uint8_t col = DrawStatusLine();
        const Row drawn = Shown(0, 81);
        const size_t width = std::strlen(c.digits);
        ASSERT_EQ(drawn.text.substr(col, width + 1), std::string(c.digits) + ":");
        tick = TickState{};
        SetBusy(true);
        std::string spun;
        for (int t = 0; t < 64; ++t) {
            TimerTick();
            const Row now = Shown(0, 81);
            const char cell = now.text[col + width];
            if (spun.empty() || spun.back() != cell) spun += cell;
            EXPECT_EQ(now.text.substr(0, col + width), drawn.text.substr(0, col + width));
            EXPECT_EQ(now.text.substr(col + width + 1), drawn.text.substr(col + width + 1));
        }
        EXPECT_EQ(spun.substr(0, 5), "|/-\\|");
        SetBusy(false);
        EXPECT_EQ(Shown(0, 81).text, drawn.text);
    }
    // The short form that rewrites only the number moves the spinner's cell with it.
    Show("a.txt", 999999);
    const uint8_t col = DrawStatusLine();
    view.top = 1000000 - view.margin;
    UpdateLinePos(col);
    EXPECT_EQ(busycell, pc::VideoMemory() + 2 * (col + 7));
}

TEST_F(StatusLineTest, UpdateLinePosRewritesOnlyTheNumber) {
    Show("a.txt", 42);
    const uint8_t col = DrawStatusLine();
    const Row before = Shown(0, 80);
    // Scribble on the rest of the row: UpdateLinePos must leave it alone.
    uint8_t* video = pc::VideoMemory();
    video[2 * (col + 6)] = '#';
    view.top = 123456 - view.margin;
    UpdateLinePos(col);
    Row after = Shown(0, 80);
    EXPECT_EQ(after.text.substr(col, 7), "123456#");
    EXPECT_EQ(after.attrs.substr(col, 6), std::string(6, '\x9F'));
    after.text.replace(col, 7, before.text.substr(col, 7));
    EXPECT_EQ(after.text, before.text);
    EXPECT_EQ(wherex(), 1);
    EXPECT_EQ(wherey(), 2);
}

}  // namespace
