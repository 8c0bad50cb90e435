// A booted virtual PC on its virtual clock with a small file in memory and a view over it, the
// split screen set as the viewer sets it, and a printer that is a file of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "keymap/key_table.h"
#include "pc/machine.h"
#include "support/keys.h"
#include "support/vga_state.h"

namespace helptest {

// Row 0 of the split area as the test leaves it, so that the panel's own rows can be told
// from what it must not touch.
extern const char STATUS_TEXT[];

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
