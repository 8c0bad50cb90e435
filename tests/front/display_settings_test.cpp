// The displays' settings from the environment, and the machine's settings they choose.
#include "front/display_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>

namespace {

using front::DisplayKind;
using front::TerminalMode;

// Each case sets the variables it names, the others are unset.
class DisplaySettingsEnv : public testing::Test {
protected:
    // Clears before as well as after: a variable exported in the shell that runs the tests would
    // otherwise change the defaults, and one left set would reach later tests in the same process.
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    static void Clear() {
        // A variable that a test here sets must be in this list, or its value carries over into
        // the next test.
        for (const char* v : {"VEXO_DISPLAY", "VEXO_KEYS", "VEXO_SHOTS", "VEXO_ASPECT",
                              "VEXO_SCALE", "VEXO_IDLE", "VEXO_TERMINAL", "VEXO_TERMINAL_LOG"})
            unsetenv(v);
    }
    static pc::Settings Machine(const front::DisplaySettings& s) {
        return front::MachineSettingsFor(pc::Settings{}, s.display, s);
    }
};

TEST_F(DisplaySettingsEnv, Defaults) {
    const front::DisplaySettings s = front::DisplaySettingsFromEnvironment();
    EXPECT_EQ(s.display, DisplayKind::Auto);
    EXPECT_FALSE(Machine(s).virtualclock);
    EXPECT_FALSE(s.window.aspect43);
    EXPECT_EQ(s.window.scale, 0);
    EXPECT_EQ(s.idlelimit, 60);
    EXPECT_EQ(Machine(s).idlelimit, 60);
    EXPECT_EQ(s.terminal.mode, TerminalMode::Auto);
    EXPECT_TRUE(s.terminal.log.empty());
    EXPECT_TRUE(s.keyscript.empty());
    EXPECT_TRUE(s.shots.empty());
}

TEST_F(DisplaySettingsEnv, ValuesAreRead) {
    setenv("VEXO_DISPLAY", "headless", 1);
    setenv("VEXO_KEYS", "PgDn Esc", 1);
    setenv("VEXO_SHOTS", "10,20", 1);
    setenv("VEXO_ASPECT", "4:3", 1);
    setenv("VEXO_SCALE", "2", 1);
    // The idle limit takes fractions; 2.5 is exact in binary, so the plain comparison below holds.
    setenv("VEXO_IDLE", "2.5", 1);
    setenv("VEXO_TERMINAL_LOG", "/tmp/answers.log", 1);
    const front::DisplaySettings s = front::DisplaySettingsFromEnvironment();
    EXPECT_EQ(s.display, DisplayKind::Headless);
    EXPECT_TRUE(Machine(s).virtualclock);
    EXPECT_EQ(s.keyscript, "PgDn Esc");
    EXPECT_EQ(s.shots, "10,20");
    EXPECT_TRUE(s.window.aspect43);
    EXPECT_EQ(s.window.scale, 2);
    EXPECT_EQ(Machine(s).idlelimit, 2.5);
    EXPECT_EQ(s.terminal.log, "/tmp/answers.log");
}

TEST_F(DisplaySettingsEnv, DisplaysAndTerminalModesByName) {
    const std::pair<const char*, DisplayKind> kinds[] = {{"terminal", DisplayKind::Terminal},
                                                         {"window", DisplayKind::Window},
                                                         {"auto", DisplayKind::Auto}};
    // The last argument of setenv makes each round replace the value before it; with 0 the second
    // round would still read "terminal".
    for (const auto& [text, kind] : kinds) {
        setenv("VEXO_DISPLAY", text, 1);
        const front::DisplaySettings s = front::DisplaySettingsFromEnvironment();
        EXPECT_EQ(s.display, kind) << text;
        EXPECT_FALSE(Machine(s).virtualclock) << text;
    }
    const std::pair<const char*, TerminalMode> modes[] = {
        {"auto", TerminalMode::Auto},   {"pictures", TerminalMode::Pictures},
        {"kitty", TerminalMode::Kitty}, {"sixel", TerminalMode::Sixel},
        {"cells", TerminalMode::Cells}, {"", TerminalMode::Auto}};
    // The empty string comes after "cells" and gives Auto, just as an unset variable does.
    for (const auto& [text, mode] : modes) {
        setenv("VEXO_TERMINAL", text, 1);
        EXPECT_EQ(front::DisplaySettingsFromEnvironment().terminal.mode, mode) << text;
    }
}

// The clock is the display's: a headless run is on the virtual clock whatever VEXO_DISPLAY
// said, and the machine's own settings come through.
TEST_F(DisplaySettingsEnv, TheChosenDisplaySetsTheClock) {
    setenv("VEXO_DISPLAY", "terminal", 1);
    const front::DisplaySettings s = front::DisplaySettingsFromEnvironment();
    // These two values must come back unchanged: MachineSettingsFor starts from the settings it is
    // given and may not fall back to the defaults for the fields the display has no say in.
    const pc::Settings machine{.farheap = 4096, .printer = "/tmp/p"};
    const pc::Settings headless = front::MachineSettingsFor(machine, DisplayKind::Headless, s);
    EXPECT_TRUE(headless.virtualclock);
    EXPECT_EQ(headless.farheap, 4096u);
    EXPECT_EQ(headless.printer, "/tmp/p");
    EXPECT_FALSE(front::MachineSettingsFor(machine, DisplayKind::Window, s).virtualclock);
}

using DisplaySettingsEnvDeath = DisplaySettingsEnv;

TEST_F(DisplaySettingsEnvDeath, BadValuesEndTheProgram) {
    // Names are matched with their case: "kitty" is accepted above, "Kitty" is not. A number must
    // fill the whole value, so "2x" fails, and an idle limit of 0 is refused although a scale of 0
    // is the default.
    const std::pair<const char*, const char*> cases[] = {
        {"VEXO_DISPLAY", "vga"},    {"VEXO_ASPECT", "16:9"},   {"VEXO_SCALE", "-1"},
        {"VEXO_SCALE", "2x"},       {"VEXO_IDLE", "0"},        {"VEXO_IDLE", "soon"},
        {"VEXO_TERMINAL", "Kitty"}, {"VEXO_TERMINAL", "iterm"}};
    for (const auto& [name, value] : cases) {
        // Without this the "vga" of the first round would still be set in the later ones, and the
        // message could name the wrong variable.
        Clear();
        setenv(name, value, 1);
        // The call ends the process, so it runs in a child. That child must exit with code 1, and
        // its error output must contain the text up to the opening quote, such as vexo:
        // VEXO_SCALE=".
        EXPECT_EXIT(front::DisplaySettingsFromEnvironment(), testing::ExitedWithCode(1),
                    std::string("vexo: ") + name + "=\"")
            << name << "=" << value;
    }
}

}  // namespace
