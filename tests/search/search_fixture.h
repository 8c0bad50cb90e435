// The viewer's objects on a headless virtual PC, as the start-up leaves them, for running the
// search command directly; every frame the machine scans out is recorded.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "filemem/line_ref.h"
#include "filemem/text_block.h"
#include "support/keys.h"

namespace searchtest {

struct FrameRecord {
    uint64_t number;
    int linecompare;   // CRTC 0x18 with its bits 8 and 9
    uint8_t overscan;  // attribute controller 0x11, the border colour
    int32_t current;   // the view's current line
    int hoff;
    int32_t shownline;  // the line number and offset the status line showed
    int shownhoff;
};

class SearchFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes content to a file and puts the viewer on it, line 1 at the top; farheap 0 is the
    // machine's default; wrap and encoding as the file memory takes them.
    void Open(const std::string& content, size_t farheap = 0, int wrap = 0,
              TextEncoding encoding = TextEncoding::Cp437);
    // Schedules typing text and then the key last at the prompt, one key every few frames
    // from the next frame on.
    void Prompt(const std::string& text, uint16_t last = KEY_ENTER);
    // The line's cells in the file memory (the line must be in memory).
    LineRef Line(int32_t line) const;
    uint8_t AttrAt(int32_t line, int col) const;
    // Attribute of the cell the view shows at screen row and column (from 0).
    uint8_t ShownAttr(int row, int col) const;
    std::string ConsoleRow(int row) const;                // console row from 1, 80 characters
    std::vector<int> LineCompares(uint64_t first) const;  // one per frame from first on
    void GoTo(int32_t line, int hoff = 0);                // the view's current line, drawn

    std::string dir;
    int fd = -1;
    std::vector<FrameRecord> frames;
    std::function<void(const FrameRecord&)> onframe;  // called after each frame's record
};

}  // namespace searchtest
