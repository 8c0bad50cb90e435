// Printing the visible screen: what reaches the printer, and what happens when it cannot.
#include "help/print_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/program_state.h"
#include "display/timer_tick.h"
#include "display/vga.h"
#include "help_fixture.h"
#include "pc/machine.h"
#include "pc/pc.h"

namespace helptest {
namespace {

// Line 1 is 100 cells wide, line 2 ten cells, line 3 holds a control character and a tab.
std::string HundredCells() {
    std::string s;
    for (int i = 0; i < 100; ++i) s += static_cast<char>('A' + i % 26);
    return s;
}
const std::string WIDE = HundredCells();
const std::string SHORT = "0123456789";
// A form feed ends line 3 and makes line 4, which the view shows as its next-page marker.
const std::string TEXT = WIDE + "\n" + SHORT + "\n" + "a\x01" + "b\tc\f";
std::string Marker(const char* first) {
    return first + std::string(9, '\xFA') + "next page" + std::string(61, '\xFA');
}

// What the speaker and the border did, frame by frame.
struct Signals {
    std::vector<uint8_t> border;
    std::vector<unsigned> tone;  // 0 while silent
    void Record() {
        pc::OnFrame([this](const pc::Frame&) {
            border.push_back(pc::Registers().attr[0x11]);
            tone.push_back(pc::SpeakerOn() ? pc::SpeakerHz() : 0);
        });
    }
    bool Sounded(unsigned hz) const { return std::count(tone.begin(), tone.end(), hz) > 0; }
    // The border register holds what the palette register of the text colour holds.
    static uint8_t Overscan(uint8_t textcolour) { return pc::Registers().attr[textcolour]; }
    bool Bordered(uint8_t textcolour) const {
        return std::count(border.begin(), border.end(), Overscan(textcolour)) > 0;
    }
};

using PrintScreenTest = HelpFixture;

struct OffsetCase {
    int hoff;
    std::string wide, narrow, control, marker;
};

class PrintOffsetTest : public HelpFixture, public testing::WithParamInterface<OffsetCase> {};

TEST_P(PrintOffsetTest, PrintsTwentyFiveLinesAsTheScreenShowsThem) {
    Boot();
    OpenView(TEXT, GetParam().hoff);
    printreq = 1;
    PrintScreen(1);
    EXPECT_EQ(printreq, 0);

    const std::string page = Printed();
    ASSERT_GE(page.size(), 2u);
    EXPECT_EQ(page.substr(page.size() - 2), "\r\n");
    const std::vector<std::string> lines = PrintedLines(page);
    ASSERT_EQ(lines.size(), 25u);
    for (int y : {0, 1, 2}) EXPECT_EQ(lines[y], "") << "row " << y << " lies before line 1";
    EXPECT_EQ(lines[3], GetParam().wide);
    EXPECT_EQ(lines[4], GetParam().narrow);
    EXPECT_EQ(lines[5], GetParam().control);
    EXPECT_EQ(lines[6], GetParam().marker);
    for (int y = 7; y < 24; ++y) EXPECT_EQ(lines[y], "") << "row " << y << " lies past the end";
    EXPECT_EQ(lines[24], std::string(STATUS_TEXT) + std::string(80 - strlen(STATUS_TEXT), ' '));
}

INSTANTIATE_TEST_SUITE_P(Offsets, PrintOffsetTest,
                         testing::Values(OffsetCase{0, WIDE.substr(0, 80), SHORT, "a b     c",
                                                    Marker("\xF9")},
                                         OffsetCase{30, WIDE.substr(30), "", "", Marker("\xFA")}),
                         [](const testing::TestParamInfo<OffsetCase>& p) {
                             return "Offset" + std::to_string(p.param.hoff);
                         });

TEST_F(PrintScreenTest, DoesNothingWithoutARequest) {
    Boot();
    OpenView(TEXT);
    PrintScreen(1);
    EXPECT_EQ(Printed(), "");
}

TEST_F(PrintScreenTest, TwoPressesBeforeServicePrintOnePage) {
    Boot();
    OpenView(TEXT);
    DosSetVect(0x05, PrintScreenHook);
    pc::PressPrintScreen();
    WaitRetraceStart();
    pc::PressPrintScreen();
    WaitRetraceStart();
    EXPECT_EQ(printreq, 1);
    PrintScreen(1);
    PrintScreen(1);
    EXPECT_EQ(PrintedLines(Printed()).size(), 25u);
}

TEST_F(PrintScreenTest, PrinterNotReadyFlashesTheBorderAndDropsTheRequest) {
    Boot(0, dir + "/no/such/folder/printer");
    ASSERT_NE(BiosPrinterStatus(0) & 0xB9, 0x90) << "this printer must not be ready";
    OpenView(TEXT);
    Signals signals;
    signals.Record();
    printreq = 1;
    PrintScreen(1);
    WaitRetraceStart();
    pc::OnFrame(nullptr);

    EXPECT_EQ(printreq, 0);
    EXPECT_TRUE(signals.Bordered(12)) << "light red border during the beep";
    EXPECT_TRUE(signals.Sounded(650));
    EXPECT_EQ(signals.border.back(), Signals::Overscan(0));
    EXPECT_FALSE(std::filesystem::exists(dir + "/no/such/folder/printer"));

    // Once the printer is there, the next press prints; the failed one left nothing behind.
    std::filesystem::create_directories(dir + "/no/such/folder");
    printreq = 1;
    PrintScreen(1);
    printerpath = dir + "/no/such/folder/printer";
    EXPECT_EQ(PrintedLines(Printed()).size(), 25u);
}

TEST_F(PrintScreenTest, NoMemoryForTheLineBufferBeepsAndDropsTheRequest) {
    Boot();
    OpenView(TEXT);
    std::vector<void*> taken;
    for (size_t size = 4096; size > 0; size /= 2) {
        while (void* p = farmalloc(size)) taken.push_back(p);
    }
    ASSERT_EQ(farmalloc(state.screen.cols + 1), nullptr);

    Signals signals;
    signals.Record();
    printreq = 1;
    PrintScreen(1);
    WaitRetraceStart();
    pc::OnFrame(nullptr);
    EXPECT_EQ(printreq, 0);
    EXPECT_TRUE(signals.Sounded(650));
    EXPECT_FALSE(signals.Bordered(12)) << "a beep, not a flash";
    EXPECT_EQ(Printed(), "");

    // The request is gone, not kept: with memory back nothing prints until the next one.
    for (void* p : taken) farfree(p);
    PrintScreen(1);
    EXPECT_EQ(Printed(), "");
    printreq = 1;
    PrintScreen(1);
    EXPECT_EQ(PrintedLines(Printed()).size(), 25u);
}

TEST_F(PrintScreenTest, ASplitAreaTallerThanTheScreenPrintsTheScreenOnly) {
    Boot();
    OpenView(TEXT);
    printreq = 1;
    PrintScreen(200);
    const std::vector<std::string> lines = PrintedLines(Printed());
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(lines[0].substr(0, strlen(STATUS_TEXT)), STATUS_TEXT);
    EXPECT_EQ(lines[1], std::string(80, 'X'));
}

}  // namespace
}  // namespace helptest
