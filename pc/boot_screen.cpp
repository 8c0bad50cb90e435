/*
 * Writes the banner and prompt straight into video memory, then moves the BIOS cursor to where the
 * text ended.
 */
#include "pc/boot_screen.h"

#include "pc/machine.h"
#include "pc/memory.h"
#include "pc/pc.h"

namespace pc {

namespace {

constexpr int kCols = kTextColumns, kRows = kTextRows;
constexpr uint8_t kDosAttr = 0x07;

struct Teletype {
    int row = 0, col = 0;

    void NewLine() {
        col = 0;
        // There is no scrolling: on the last row only the column goes back, which keeps Put's
        // offset within the screen.
        if (row < kRows - 1) ++row;
    }

    void Put(char c) {
        int off = (row * kCols + col) * 2;
        video[off] = static_cast<uint8_t>(c);
        video[off + 1] = kDosAttr;
        if (++col == kCols) NewLine();
    }

    void Write(const std::string& text) {
        for (char c : text) Put(c);
    }
};

}  // namespace

void DrawBootScreen(const std::string& commandline) {
    Teletype tty;
    tty.Write(kBootBanner);
    tty.NewLine();
    tty.NewLine();
    // A command too long for the screen keeps its first rows, as DOS's 127-byte limit would.
    std::string prompt = "C:\\>" + commandline;
    // With 80 columns and 25 rows this is 1680 characters, prompt included: rows 2 to 22, leaving
    // the cursor on row 23.
    constexpr size_t kMaxShown = static_cast<size_t>(kCols) * (kRows - 4);
    if (prompt.size() > kMaxShown) prompt.resize(kMaxShown);
    tty.Write(prompt);
    // A prompt that exactly filled its row has already wrapped.
    if (tty.col != 0) tty.NewLine();
    BiosSetCursorPos(static_cast<uint8_t>(tty.row), static_cast<uint8_t>(tty.col));
}

}  // namespace pc
