// The search command on the headless PC: strategies, Search Again, the colours of the match
// and the one before it, placing the view, the failure flash, the sliding panel and the
// animated approach.
#include "search/search_command.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/program_state.h"
#include "display/console.h"
#include "display/status_line.h"
#include "display/timer_tick.h"
#include "filemem/file_memory.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "search/matcher.h"
#include "search/search_fixture.h"
#include "search/search_options.h"
#include "search/search_state.h"
#include "view/view.h"

namespace searchtest {
namespace {

// Lines "line k", with the needles at known columns.
std::string NeedleFile() {
    std::string text;
    for (int k = 1; k <= 60; ++k) {
        switch (k) {
            case 10:
                text += "ten needle here\n";
                break;  // column 4
            case 20:
                text += "twenty: needle\n";
                break;  // column 8
            case 30:
                text += "needle and needle\n";
                break;  // columns 0 and 11
            case 40:
                text += "forty needle\n";
                break;  // column 6
            default:
                text += "line " + std::to_string(k) + "\n";
                break;
        }
    }
    return text;
}

struct Place {
    int32_t line;
    int column;
    bool operator==(const Place&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Place& p) {
    return os << "line " << p.line << " column " << p.column;
}

Place Last() {
    return Place{LastMatch.line, LastMatch.column};
}

class Search : public SearchFixture {
protected:
    // A new search for text typed at the prompt.
    void NewSearch(const std::string& text) {
        Prompt(text);
        SearchCommand(0);
    }
};

struct StrategyCase {
    uint8_t strategy;
    Place found;
    int32_t current;  // the view's current line afterwards
};

TEST_F(Search, EachStrategyStartsWhereItSays) {
    const StrategyCase cases[] = {
        {STRATEGY_GLOBAL_FORWARD, {10, 4}, 10},   // from line 1; line 10 is off the screen
        {STRATEGY_GLOBAL_BACKWARD, {40, 6}, 25},  // from the last line; 40 is on the screen
        {STRATEGY_FORWARD, {30, 0}, 25},
        {STRATEGY_BACKWARD, {20, 8}, 20},  // 20 is above the screen of line 25
    };
    for (const StrategyCase& c : cases) {
        Open(NeedleFile());
        SearchOptions.strategy = c.strategy;
        GoTo(25);
        NewSearch("needle");
        EXPECT_EQ(Last(), c.found) << "strategy " << int(c.strategy);
        EXPECT_EQ(currentLine(state.view), c.current) << "strategy " << int(c.strategy);
        EXPECT_EQ(LastMatch.length, 6);
        TearDown();
        SetUp();
    }
}

TEST_F(Search, SearchAgainForwardFindsTheNextOnTheSameLineThenFails) {
    Open(NeedleFile());
    SearchOptions.strategy = STRATEGY_FORWARD;
    GoTo(25);
    NewSearch("needle");
    std::vector<Place> found{Last()};
    SearchCommand(1);
    found.push_back(Last());
    SearchCommand(1);
    found.push_back(Last());
    EXPECT_EQ(found, (std::vector<Place>{{30, 0}, {30, 11}, {40, 6}}));
    // Nothing after line 40: the view goes back and LastMatch stays.
    GoTo(33);
    SearchCommand(1);
    EXPECT_EQ(Last(), (Place{40, 6}));
    EXPECT_EQ(currentLine(state.view), 33);
}

TEST_F(Search, SearchAgainBackwardTakesTheRestOfTheLineFirst) {
    Open(NeedleFile());
    SearchOptions.strategy = STRATEGY_BACKWARD;
    GoTo(35);
    NewSearch("needle");
    std::vector<Place> found{Last()};
    for (int i = 0; i < 3; ++i) {
        SearchCommand(1);
        found.push_back(Last());
    }
    EXPECT_EQ(found, (std::vector<Place>{{30, 0}, {30, 11}, {20, 8}, {10, 4}}));
}

TEST_F(Search, OverlappingOccurrencesOneAfterTheOther) {
    Open("xx\naaaa\nyy aa\n");
    SearchOptions.strategy = STRATEGY_GLOBAL_FORWARD;
    NewSearch("aa");
    std::vector<Place> found{Last()};
    for (int i = 0; i < 3; ++i) {
        SearchCommand(1);
        found.push_back(Last());
    }
    EXPECT_EQ(found, (std::vector<Place>{{2, 0}, {2, 1}, {2, 2}, {3, 3}}));
}

TEST_F(Search, FoundCellsAndTheVisitedOnes) {
    Open(NeedleFile());
    SearchOptions.strategy = STRATEGY_FORWARD;
    GoTo(25);
    NewSearch("needle");
    for (int col = 0; col < 6; ++col) EXPECT_EQ(AttrAt(30, col), FoundAttr) << col;
    EXPECT_EQ(AttrAt(30, 6), TEXT_ATTR);
    SearchCommand(1);
    for (int col = 0; col < 6; ++col) EXPECT_EQ(AttrAt(30, col), VisitedAttr) << col;
    for (int col = 11; col < 17; ++col) EXPECT_EQ(AttrAt(30, col), FoundAttr) << col;
    // The screen shows it: line 30 stands on row 30 - 25 + 3.
    EXPECT_EQ(ShownAttr(8, 0), VisitedAttr);
    EXPECT_EQ(ShownAttr(8, 11), FoundAttr);
    EXPECT_EQ(ShownAttr(8, 10), TEXT_ATTR);
}

TEST_F(Search, WalksThroughAFileLargerThanMemory) {
    // About 600 KB of lines in a heap that holds a few blocks: the walks load the file as they
    // go, forwards and backwards, and find the end of the file on the way.
    std::string text;
    for (int k = 1; k <= 8000; ++k) {
        std::string line = "line " + std::to_string(k) + " ";
        if (k == 5 || k == 7990) line += "needle ";
        text += line + std::string(70 - line.size(), '.') + "\n";
    }
    Open(text, 200 << 10);
    ASSERT_LT(lastline(state.filemem), 1);  // the end is not in memory yet
    NewSearch("needle");
    EXPECT_EQ(Last(), (Place{5, 7}));
    SearchCommand(1);
    EXPECT_EQ(Last(), (Place{7990, 10}));
    EXPECT_EQ(currentLine(state.view), 7990);
    EXPECT_EQ(AttrAt(7990, 10), FoundAttr);
    SearchCommand(1);  // nothing more: back where it was
    EXPECT_EQ(Last(), (Place{7990, 10}));
    EXPECT_EQ(currentLine(state.view), 7990);
    EXPECT_EQ(lastline(state.filemem), 8000);
    SearchOptions.strategy = STRATEGY_BACKWARD;
    GoTo(7000);
    NewSearch("needle");
    EXPECT_EQ(Last(), (Place{5, 7}));
    EXPECT_EQ(AttrAt(5, 7), FoundAttr);
    SearchOptions.strategy = STRATEGY_GLOBAL_BACKWARD;
    NewSearch("needle");
    EXPECT_EQ(Last(), (Place{7990, 10}));
}

TEST_F(Search, AKeyStopsALongWalkAtOnce) {
    // 2,400 blocks of short lines without the word until the last line, in a heap of a few
    // blocks: the walk reads block after block, for about two frames as on a current PC, and
    // a key pressed while it runs ends it as a failed search within a few frames, however
    // much of the file is still to come.
    constexpr int kLines = 1'200'000;
    std::string text = "line one\n";
    for (int k = 2; k <= kLines; ++k) text += "hay\n";
    text += "the needle at last\n";
    Open(text, 200 << 10);
    NewSearch("line");
    ASSERT_EQ(Last(), (Place{1, 0}));
    const uint8_t lightred = pc::Registers().attr[12];
    const int32_t current = currentLine(state.view);
    std::strcpy(SearchPattern, "needle");  // "line" has room for it
    const uint64_t pressed = pc::FrameCount() + 1;
    pc::ScheduleAt(pressed, [] { pc::PushKey(0x2064); });
    frames.clear();
    SearchCommand(1);
    EXPECT_EQ(Last(), (Place{1, 0})) << "the walk went on to the needle";
    EXPECT_EQ(currentLine(state.view), current);
    EXPECT_FALSE(BiosKeyAvailable());
    uint64_t flash = 0;
    for (const FrameRecord& r : frames) {
        if (flash == 0 && r.overscan == lightred) flash = r.number;
    }
    ASSERT_NE(flash, 0u) << "no failure flash";
    EXPECT_GE(flash, pressed);
    EXPECT_LE(flash, pressed + 6);
    // Left alone, the same walk reaches the needle.
    SearchCommand(1);
    EXPECT_EQ(Last(), (Place{kLines + 1, 4}));
}

// Line numbers of seven digits: while the spinner is on, the number stays whole, and once it
// stops the whole status line is drawn, for the line found or for the line a failed search
// went back to. (Where the spinner turns is the status line's test.)
TEST_F(Search, SpinnerStandsAfterASevenDigitLineNumber) {
    std::string text;
    for (int k = 1; k <= 1'100'000; ++k) text += k == 1'000'010 ? "a needle\n" : "hay\n";
    Open(text);
    GoTo(1'000'500);
    statuscol = DrawStatusLine();
    const std::string field = "1000500:000]";
    ASSERT_EQ(ConsoleRow(1).substr(statuscol, 12), field);
    const std::string row = ConsoleRow(1);
    SearchOptions.strategy = STRATEGY_BACKWARD;
    std::vector<std::string> broken;
    uint64_t busyframes = 0;
    onframe = [&](const FrameRecord&) {
        if (!tick.busyon) return;
        ++busyframes;
        std::string shown = ConsoleRow(1).substr(statuscol, 12);
        if (std::string("|/-\\").find(shown[7]) != std::string::npos) shown[7] = ':';
        if (shown != field) broken.push_back(shown);
    };

    NewSearch("nothing like it");
    EXPECT_EQ(LastMatch.line, -1);
    EXPECT_EQ(ConsoleRow(1), row) << "after a failed search";

    NewSearch("needle");
    EXPECT_EQ(Last(), (Place{1'000'010, 2}));
    EXPECT_EQ(ConsoleRow(1).substr(statuscol, 12), "1000010:000]");
    EXPECT_EQ(ConsoleRow(1).substr(0, statuscol), row.substr(0, statuscol));
    EXPECT_EQ(ConsoleRow(1).substr(statuscol + 12), row.substr(statuscol + 12));

    EXPECT_GT(busyframes, 0u);
    EXPECT_EQ(broken, std::vector<std::string>{});
}

TEST_F(Search, OverlappingNewMatchShowsWhole) {
    Open("aaaa\n");
    NewSearch("aaa");
    SearchCommand(1);
    EXPECT_EQ(Last(), (Place{1, 1}));
    EXPECT_EQ(AttrAt(1, 0), VisitedAttr);
    for (int col = 1; col < 4; ++col) EXPECT_EQ(AttrAt(1, col), FoundAttr) << col;
}

TEST_F(Search, TheSameOccurrenceAgainStaysFound) {
    Open(NeedleFile());
    NewSearch("ten needle");
    NewSearch("ten needle");
    EXPECT_EQ(Last(), (Place{10, 0}));
    for (int col = 0; col < 10; ++col) EXPECT_EQ(AttrAt(10, col), FoundAttr) << col;
}

TEST_F(Search, MatchesFarIntoALongLineKeepTheirColumn) {
    // Cell 300 would be 44 if the column were kept in eight bits: Search Again would then find
    // the same match for ever, and the visited colour would land on cells 44 to 49.
    const std::string longline =
        std::string(300, 'x') + "needle" + std::string(10, 'x') + "needle" + std::string(20, 'x');
    Open("first\n" + longline + "\nlast needle\n");
    NewSearch("needle");
    EXPECT_EQ(Last(), (Place{2, 300}));
    SearchCommand(1);
    EXPECT_EQ(Last(), (Place{2, 316}));
    for (int col = 300; col < 306; ++col) EXPECT_EQ(AttrAt(2, col), VisitedAttr) << col;
    for (int col = 316; col < 322; ++col) EXPECT_EQ(AttrAt(2, col), FoundAttr) << col;
    EXPECT_EQ(AttrAt(2, 44), TEXT_ATTR);
    EXPECT_EQ(state.view->hoff, 316 + 6 + 1 - 80);  // in view, as far right as it is
    SearchCommand(1);
    EXPECT_EQ(Last(), (Place{3, 5}));
}

TEST_F(Search, HorizontalPlacement) {
    Open("a\n" + std::string(100, '-') + "right\n" + std::string(10, '-') + "left\n" +
         "left at zero\n");
    NewSearch("right");
    // Its last cell in the next-to-last screen column: 100 + 5 + 1 - 80.
    EXPECT_EQ(state.view->hoff, 26);
    NewSearch("left");
    EXPECT_EQ(Last(), (Place{3, 10}));
    EXPECT_EQ(state.view->hoff, 9);  // begins in the second screen column
    SearchCommand(1);
    EXPECT_EQ(Last(), (Place{4, 0}));
    EXPECT_EQ(state.view->hoff, 0);
    // A match already in the columns shown leaves the offset alone.
    GoTo(1, 5);
    SearchOptions.strategy = STRATEGY_FORWARD;
    NewSearch("at");
    EXPECT_EQ(Last(), (Place{4, 5}));
    EXPECT_EQ(state.view->hoff, 5);
}

TEST_F(Search, NoMatchFlashesTheBorderAndLeavesTheView) {
    Open(NeedleFile());
    NewSearch("needle");
    const uint8_t before = AttrAt(10, 4);
    GoTo(33, 7);
    const uint64_t first = pc::FrameCount();
    NewSearch("haystack");
    EXPECT_EQ(currentLine(state.view), 33);
    EXPECT_EQ(state.view->hoff, 7);
    EXPECT_EQ(Last(), (Place{10, 4}));
    EXPECT_EQ(AttrAt(10, 4), before);
    // The border shows colour 12 (the attribute controller's overscan register holds what
    // palette register 12 holds) for the 100 ms of the beep, then black again.
    const uint8_t lightred = pc::Registers().attr[12];
    std::vector<int> borders;
    int flashframes = 0;
    for (const FrameRecord& r : frames) {
        if (r.number < first) continue;
        if (borders.empty() || borders.back() != r.overscan) borders.push_back(r.overscan);
        flashframes += r.overscan == lightred;
    }
    EXPECT_EQ(borders, (std::vector<int>{0, lightred}));
    EXPECT_GE(flashframes, 6);
    EXPECT_LE(flashframes, 8);
    EXPECT_EQ(pc::Registers().attr[0x11], 0);
    EXPECT_FALSE(pc::SpeakerOn());
}

TEST_F(Search, PanelSlidesInAndOutOneStepPerFrame) {
    Open(NeedleFile());
    const uint64_t first = pc::FrameCount() + 1;
    NewSearch("needle");
    std::vector<int> steps;  // the values in the order shown, each with its number of frames
    std::vector<int> lengths;
    for (int v : LineCompares(first)) {
        if (steps.empty() || steps.back() != v) {
            steps.push_back(v);
            lengths.push_back(0);
        }
        ++lengths.back();
    }
    std::vector<int> expected;
    for (int v = 383; v >= 356; v -= 3) expected.push_back(v);
    expected.push_back(351);
    for (int v = 354; v <= 378; v += 3) expected.push_back(v);
    expected.push_back(383);
    EXPECT_EQ(steps, expected);
    // Every step between the two resting places lasts exactly one frame.
    ASSERT_EQ(lengths.size(), expected.size());
    for (size_t i = 1; i + 1 < lengths.size(); ++i) {
        if (expected[i] != 351) {
            EXPECT_EQ(lengths[i], 1) << "step " << expected[i];
        }
    }
    EXPECT_EQ(Last(), (Place{10, 4}));
}

TEST_F(Search, PanelShowsPromptAndOptionsAndTheAltKeysToggle) {
    Open(NeedleFile());
    uint64_t frame = pc::FrameCount() + 1;
    // Alt+C, Alt+W, Alt+R, Alt+S twice, Alt+A, then Esc.
    for (uint8_t scan : {0x2E, 0x11, 0x13, 0x1F, 0x1F, 0x1E}) {
        pc::ScheduleAt(frame, [scan] {
            pc::SetShiftFlags(KF_ALT, 0);
            pc::PushKey(static_cast<uint16_t>(scan << 8));
        });
        frame += 2;
    }
    std::string optionsline;
    pc::ScheduleAt(frame, [&] {
        pc::SetShiftFlags(0, KF_ALT);
        optionsline = ConsoleRow(5);
        pc::PushKey(KEY_ESC);
    });
    SearchCommand(0);
    EXPECT_EQ(ConsoleRow(3).substr(0, 11), "search for:");
    EXPECT_EQ(ConsoleRow(3)[79], '\x17');
    EXPECT_EQ(optionsline,
              "case: yes  whole words: yes  regular: yes strategy: forward         animate: yes");
    EXPECT_EQ(SearchOptions.casefold, 0);
    EXPECT_EQ(SearchOptions.words, SEARCH_WORDS);
    EXPECT_EQ(SearchOptions.regular, SEARCH_REGULAR);
    EXPECT_EQ(SearchOptions.strategy, STRATEGY_FORWARD);
    EXPECT_EQ(SearchOptions.animate, 1);
}

TEST_F(Search, OptionsLineAtStartUp) {
    Open("x\n");
    gotoxy(13, 3);
    DrawSearchOptions();
    EXPECT_EQ(ConsoleRow(5),
              "case: no   whole words: no   regular: no  strategy: global forward  animate: no ");
    EXPECT_EQ(wherex(), 13);
    EXPECT_EQ(wherey(), 3);
    // Key letter, label and value colours.
    const uint8_t* row = pc::VideoMemory() + 4 * 160;
    EXPECT_EQ(row[1] & 0x0F, 6);
    EXPECT_EQ(row[3] & 0x0F, 1);
    EXPECT_EQ(row[2 * 6 + 1] & 0x0F, 9);
}

TEST_F(Search, EscapeAtThePromptChangesNothing) {
    Open(NeedleFile());
    NewSearch("needle");
    GoTo(33, 4);
    const std::vector<uint8_t> cells(Line(10).text, Line(10).text + Line(10).len);
    Prompt("forty", KEY_ESC);  // typed, then abandoned
    SearchCommand(0);
    EXPECT_EQ(SearchPattern, nullptr);
    EXPECT_EQ(currentLine(state.view), 33);
    EXPECT_EQ(state.view->hoff, 4);
    EXPECT_EQ(Last(), (Place{10, 4}));
    EXPECT_EQ(std::vector<uint8_t>(Line(10).text, Line(10).text + Line(10).len), cells);
    // With no text Search Again has nothing to repeat.
    SearchCommand(1);
    EXPECT_EQ(currentLine(state.view), 33);
    EXPECT_EQ(Last(), (Place{10, 4}));
}

TEST_F(Search, SearchAgainWithoutAMatchDoesNothing) {
    Open(NeedleFile());
    const uint64_t first = pc::FrameCount();
    SearchCommand(1);
    EXPECT_EQ(pc::FrameCount(), first);
    EXPECT_EQ(LastMatch.line, -1);
}

TEST_F(Search, DollarMatchesEachOrdinaryLineAndColoursNothing) {
    Open("one\ntwo\n\nfour\n");
    SearchOptions.regular = SEARCH_REGULAR;
    NewSearch("$");
    EXPECT_EQ(Last(), (Place{1, 3}));
    EXPECT_EQ(LastMatch.length, 0);
    SearchCommand(1);
    EXPECT_EQ(Last(), (Place{2, 3}));
    SearchCommand(1);
    EXPECT_EQ(Last(), (Place{4, 4}));  // the empty line is never tested
    for (int col = 0; col < 4; ++col) EXPECT_EQ(AttrAt(4, col), TEXT_ATTR);
}

TEST_F(Search, DotFindsTheFormFeedLine) {
    Open(
        "a\n\x0c"
        "b\n");  // a, an empty line, the form feed, b
    SearchOptions.strategy = STRATEGY_FORWARD;
    GoTo(2);
    NewSearch(".");
    EXPECT_EQ(Last(), (Place{3, 0}));
}

TEST_F(Search, EndsWithNoKeyWaitingAndNoPrintRequest) {
    Open(NeedleFile());
    NewSearch("needle");
    printreq = 1;
    pc::PushKey(0x2064);
    SearchCommand(1);
    EXPECT_EQ(printreq, 0);
    EXPECT_FALSE(BiosKeyAvailable());
    EXPECT_EQ(Last(), (Place{20, 8}));
}

TEST_F(Search, AnimatedApproachMovesOneRowThenOneColumnPerFrame) {
    std::string text;
    for (int k = 1; k <= 80; ++k) {
        text += k == 50 ? std::string(100, '.') + "needle\n" : "line " + std::to_string(k) + "\n";
    }
    Open(text);
    SearchOptions.animate = 1;
    NewSearch("needle");
    EXPECT_EQ(Last(), (Place{50, 100}));
    EXPECT_EQ(currentLine(state.view), 50);
    EXPECT_EQ(state.view->hoff, 27);
    // What the status line showed, frame by frame: the line number one row per frame, then
    // the offset one column per frame.
    std::vector<int32_t> lines;
    std::vector<int> offsets;
    for (const FrameRecord& r : frames) {
        if (lines.empty() || lines.back() != r.shownline) lines.push_back(r.shownline);
        if (offsets.empty() || offsets.back() != r.shownhoff) offsets.push_back(r.shownhoff);
    }
    std::vector<int32_t> wantlines;
    for (int32_t k = 4; k <= 50; ++k) wantlines.push_back(k);
    std::vector<int> wantoffsets;
    for (int k = 0; k <= 27; ++k) wantoffsets.push_back(k);
    EXPECT_EQ(lines, wantlines);
    EXPECT_EQ(offsets, wantoffsets);
}

TEST_F(Search, KeyCutsTheApproachShort) {
    std::string text;
    for (int k = 1; k <= 200; ++k) {
        text += k == 150 ? "needle\n" : "line " + std::to_string(k) + "\n";
    }
    Open(text);
    SearchOptions.animate = 1;
    // A key once the approach has shown line 60 of the 150.
    uint64_t pressed = 0;
    onframe = [&](const FrameRecord& r) {
        if (pressed == 0 && r.shownline >= 60) {
            pc::PushKey(0x2064);
            pressed = r.number;
        }
    };
    NewSearch("needle");
    ASSERT_NE(pressed, 0u);
    EXPECT_EQ(currentLine(state.view), 150);
    EXPECT_FALSE(BiosKeyAvailable());
    // The view jumped to the match in the next few frames instead of rowing on: no frame after
    // the key shows a line between the one it came at and the match.
    EXPECT_LE(pc::FrameCount() - pressed, 5u);
    for (const FrameRecord& r : frames) {
        if (r.number <= pressed) continue;
        EXPECT_TRUE(r.shownline <= 62 || r.shownline == 150)
            << "frame " << r.number << " shows " << r.shownline;
    }
    EXPECT_EQ(ConsoleRow(1).substr(statuscol, 6), "000150");
}

}  // namespace
}  // namespace searchtest
