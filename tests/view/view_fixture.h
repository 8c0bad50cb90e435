// A view over a file of known display lines, on a freshly booted headless PC.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/program_state.h"
#include "filemem/block_helpers.h"
#include "filemem/file_fixtures.h"
#include "pc/machine.h"
#include "view/view.h"

// Display lines 1 to n: numbered lines, every fiftieth one a form feed between its neighbours.
inline std::vector<std::string> ViewLines(int32_t n) {
    std::vector<std::string> lines(1);
    for (int32_t k = 1; k <= n; ++k) lines.push_back(k % 50 == 0 && k < n ? "\f" : NumberedLine(k));
    return lines;
}

// The file whose parse gives those lines: a form feed is a line of its own without line feeds.
inline std::string ViewText(const std::vector<std::string>& lines) {
    std::string text;
    for (size_t k = 1; k < lines.size(); ++k) {
        if (lines[k] == "\f") {
            text.pop_back();  // the line before ends at the form feed
            text += "\f";
        } else {
            text += lines[k] + "\n";
        }
    }
    return text;
}

class ViewTest : public testing::Test {
protected:
    void SetUp() override {
        pc::Settings settings;
        settings.virtualclock = true;
        pc::Boot(settings, "vexo test.txt");
        state.screen = SCREEN_GEOMETRY;
    }
    void TearDown() override {
        destroy(view, 3);
        view = nullptr;
        destroy(fm, 1);
        fm = nullptr;
        pc::ResetFarHeap(pc::kDefaultFarHeap);
    }
    // A view on lines; heap 0: the default far heap.
    void Open(const std::vector<std::string>& content, size_t heap = 0) {
        lines = content;
        file = std::make_unique<TempFile>(ViewText(lines));
        pc::ResetFarHeap(heap ? heap : pc::kDefaultFarHeap);
        fm = NewTFileMem(nullptr, file->fd(), state.screen.rows, 0, 32766);
        view = NewTView(nullptr, 16000, 3, fm);
        ASSERT_NE(view, nullptr);
    }
    void OpenText(const std::string& text, size_t heap = 0) {
        file = std::make_unique<TempFile>(text);
        pc::ResetFarHeap(heap ? heap : pc::kDefaultFarHeap);
        fm = NewTFileMem(nullptr, file->fd(), state.screen.rows, 0, 32766);
        view = NewTView(nullptr, 16000, 3, fm);
    }
    int32_t Lines() const { return static_cast<int32_t>(lines.size()) - 1; }

    // Every row as a fresh fill would have it. Where memory cannot hold a whole screen, a row
    // may be missing (empty), never showing another line.
    void ExpectRows(bool mayMiss = false) {
        for (int i = 0; i < state.screen.rows; ++i) {
            SCOPED_TRACE("row " + std::to_string(i) + " top " + std::to_string(view->top));
            const LineRef& r = view->rowtab[i];
            int64_t n = int64_t{view->top} + i;
            if (n < 1 || n > Lines()) {
                EXPECT_EQ(r.len, 0);
                EXPECT_EQ(r.text, nullptr);
                continue;
            }
            if (mayMiss && r.text == nullptr && r.len == 0) continue;
            const std::string& want = lines[n];
            if (want == "\f") {
                EXPECT_EQ(r.text, view->hoff == 0    ? view->ffleft
                                  : view->hoff >= 80 ? view->ffright
                                                     : view->ffmid);
                EXPECT_EQ(r.len, 160);
                continue;
            }
            EXPECT_EQ(r.len, 2 * static_cast<int32_t>(want.size()) - 2 * view->hoff);
            if (r.len > 0) {
                EXPECT_EQ(Chars(r), want.substr(view->hoff));
            }
        }
    }

    std::vector<std::string> lines;
    std::unique_ptr<TempFile> file;
    TFileMem* fm = nullptr;
    TView* view = nullptr;
};

// The 81 cells drawn for a screen row.
inline const uint8_t* VideoRow(int row) {
    return MK_FP(0xB800, static_cast<uint16_t>(16000 + 320 * row));
}

inline std::string VideoChars(int row, int cells = 81) {
    std::string s;
    for (int c = 0; c < cells; ++c) s += static_cast<char>(VideoRow(row)[2 * c]);
    return s;
}
