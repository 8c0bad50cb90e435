// The start commands pagers take on the command line, before or after the file name: +N,
// +G and +, +/pattern.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/program_state.h"
#include "search/search_state.h"
#include "view/view.h"
#include "viewer_run.h"

namespace {

using namespace drivertest;

class StartOptions : public ViewerRun {};

TEST_F(StartOptions, TheFirstScreenIsWhereTheStartCommandSays) {
    // 200 lines, a needle on line 10 (on the first page) and on line 120.
    std::string text;
    for (int i = 1; i <= 200; ++i)
        text += (i == 10 || i == 120 ? "needle " : "line ") + std::to_string(i) + "\n";
    const std::string path = WriteFile("text.txt", text);
    const std::string far = WriteFile("far.txt", Lines(100) + "needle\n" + Lines(100));
    struct {
        const char* title;
        std::vector<std::string> args;
        int32_t top;
        int32_t match;  // LastMatch.line afterwards
    } cases[] = {
        {"no start command", {path}, 1, -1},
        {"+50 before the name", {"+50", path}, 50, -1},
        {"+50 after the name", {path, "+50"}, 50, -1},
        {"+50 after an option", {path, "-wc", "+50"}, 50, -1},
        {"+G before a name that begins with /", {"+G", path}, 200 - 23, -1},
        {"+ alone", {path, "+"}, 200 - 23, -1},
        {"+/pattern on the first page", {"+/needle", path}, 1, 10},
        {"+/pattern further on, on the margin row", {far, "+/needle"}, 101 - 3, 101},
        {"+/pattern that is nowhere", {"+/zebra", path}, 1, -1},
        {"+0 is line 1", {"+0", path}, 1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        Boot(c.args.back());
        ResetSearchState();
        int32_t top = 0;
        At(VIEWING, [&] { top = state.view->top; });
        KeyAt(VIEWING + 1, KEY_ESC);
        ASSERT_EQ(Run(c.args), 0);
        EXPECT_EQ(top, c.top);
        EXPECT_EQ(LastMatch.line, c.match);
        // The viewer fades in on it: nothing moves after the start.
        for (const FrameRecord& r : From(VIEWING - 60, 61)) ASSERT_EQ(r.top, c.top) << r.number;
    }
}

}  // namespace
