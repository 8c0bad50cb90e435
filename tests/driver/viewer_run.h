// Runs the whole viewer in-process on the headless machine's virtual clock, with keys
// scheduled by frame and a record of every frame the machine scans out.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "support/keys.h"

namespace drivertest {

// What one scanned-out frame showed, and where the viewer stood at its end.
struct FrameRecord {
    uint64_t number;
    uint8_t presetrowscan;  // CRTC 0x08
    uint8_t panning;        // attribute 0x13, low four bits
    int linecompare;        // the split scan line, 10 bits
    int32_t top;            // the view's top line, when there is a view
    int hoff;
    uint8_t busychar;       // the character at the busy cell of the status line
    std::string toprow;     // what the screen's top row showed
    std::string statusrow;  // what the screen's bottom row showed
    std::string textrow23;  // what the row above it, the bottom text row, showed
    int32_t shownline;      // N when the top row began with "line N", else 0
    uint8_t dac[256][3];
};

std::string Lines(int count, int width = 0);  // "line 1", "line 2" ... padded with '-'

class ViewerRun : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file into the test's temporary folder and returns its path.
    std::string WriteFile(const std::string& name, const std::string& content);
    // Boots the machine with "vexo path"; farheap 0 is the machine's default.
    void Boot(const std::string& path, size_t farheap = 0);
    // The key is pressed as the given frame begins to be scanned out: the program reads it
    // during that frame, and what it shows after its first retrace wait is the next frame.
    void KeyAt(uint64_t frame, uint16_t key);
    // Runs action at the retrace that ends the given frame (pc::LastFrame() is that frame).
    void At(uint64_t frame, std::function<void()> action);
    // Runs the program to its end; returns its exit code.
    int Run(const std::string& path);
    int Run(const std::vector<std::string>& args);

    // The frames from first on (by frame number), as many as there are up to count.
    std::vector<FrameRecord> From(uint64_t first, size_t count) const;
    std::vector<int> Presets(uint64_t first, size_t count) const;
    std::vector<int> Pannings(uint64_t first, size_t count) const;
    std::vector<int> Tops(uint64_t first, size_t count) const;
    // Scan lines scrolled as the screen showed them: 16 per line above the top row plus the
    // preset row scan. Its change from frame to frame is the motion the user sees.
    std::vector<int> Positions(uint64_t first, uint64_t last) const;
    const FrameRecord& Record(uint64_t frame) const;
    // The last frame on which top differs from the one before, at or after first.
    uint64_t LastMove(uint64_t first) const;

    std::string dir;
    std::vector<FrameRecord> frames;
};

// The frame by which the start-up has surely put the viewer on the screen.
constexpr uint64_t VIEWING = 100;

}  // namespace drivertest
