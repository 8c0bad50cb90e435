#include "front/select.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "front/headless/headless.h"
#include "front/terminal/terminal.h"
#include "front/window/window.h"

namespace front {

namespace {

[[noreturn]] void NothingToShowOn() {
    std::fflush(stdout);
    std::fputs(
        "vexo: nothing to show the viewer on: standard output is not a terminal and no window "
        "can open (VEXO_DISPLAY=terminal shows it on the terminal all the same)\n",
        stderr);
    std::exit(1);
}

bool NoKeyboard(int64_t timeoutns) {
    if (timeoutns > 0) NothingToShowOn();  // a wait for a key that nothing can type
    return false;
}

// Where nothing can show the viewer: the listings and the messages go out as ever; the first
// change of the screen, or a wait for a key, ends the program with a message.
pc::Display NoDisplay() {
    pc::Display d;
    d.name = "none";
    d.start = NothingToShowOn;
    d.pollinput = NoKeyboard;
    return d;
}

}  // namespace

DisplayKind ChooseDisplay(const DisplaySettings& settings) {
    if (settings.display == DisplayKind::Window) {
        std::string why;
        if (!WindowCanOpen(&why)) {
            std::fprintf(stderr, "vexo: VEXO_DISPLAY=window: no window can open: %s\n",
                         why.c_str());
            std::exit(1);
        }
    }
    if (settings.display != DisplayKind::Auto) return settings.display;
    if (isatty(STDOUT_FILENO)) return DisplayKind::Terminal;
    if (WindowCanOpen()) return DisplayKind::Window;
    return DisplayKind::Auto;
}

pc::Display DisplayFor(DisplayKind kind, const DisplaySettings& settings,
                       const pc::Settings& machine) {
    switch (kind) {
        case DisplayKind::Terminal:
            return TerminalDisplay(settings.terminal);
        case DisplayKind::Window:
            return WindowDisplay(settings.window);
        case DisplayKind::Auto:
            return NoDisplay();
        case DisplayKind::Headless:
            break;
    }
    return HeadlessDisplay(machine);
}

}  // namespace front
