// A booted virtual PC on its virtual clock with a small file in memory and a view over it, the
// split screen set as the viewer sets it, and a printer that is a file of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "driver/key_table.h"
#include "pc/machine.h"

namespace helptest {

// Keys as the BIOS keyboard buffer holds them: scan code << 8 | ASCII.
constexpr uint16_t KEY_F1 = 0x3B00, KEY_F7 = 0x4100, KEY_F3 = 0x3D00, KEY_UP = 0x4800,
                   KEY_DOWN = 0x5000, KEY_LEFT = 0x4B00, KEY_RIGHT = 0x4D00, KEY_PGUP = 0x4900,
                   KEY_PGDN = 0x5100, KEY_HOME = 0x4700, KEY_ESC = 0x011B, KEY_X = 0x2D78,
                   KEY_J = 0x246A;

// Row 0 of the split area as the test leaves it, so that the panel's own rows can be told
// from what it must not touch.
extern const char STATUS_TEXT[];

// The line compare value of the registers as they stand.
int LineCompare(const pc::VgaRegisters& regs);

// The 80 characters and attributes of display row k of the split area.
std::string AreaText(int k);
std::vector<uint8_t> AreaAttrs(int k);

struct HelpFixture : testing::Test {
    std::string dir;
    std::string printerpath;
    int fd = -1;

    void SetUp() override;
    void TearDown() override;

    // Boots with the given far heap (0: the default) and printer; an empty printer path means
    // the fixture's own file.
    void Boot(size_t farheap = 0, const std::string& printer = "");
    // Writes text to a file, opens it and puts a view over it with line 1 on the margin row,
    // at horizontal offset hoff. Draws the view and a status line.
    void OpenView(const std::string& text, int hoff = 0);
    // Everything the printer received so far.
    std::string Printed() const;
    // Runs HelpScreen with keys pushed at the given frames after now; returns its entry.
    KeyEntry RunHelp(const std::vector<std::pair<int, uint16_t>>& keys);
};

// Text right-aligned or left-aligned in a field of w characters.
std::string Right(const std::string& s, size_t w);
std::string Left(const std::string& s, size_t w);

// The printed page cut at CR LF; a page that does not end in CR LF has a last partial line.
std::vector<std::string> PrintedLines(const std::string& page);

}  // namespace helptest
