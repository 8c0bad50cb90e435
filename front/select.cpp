#include "front/select.h"

#include <unistd.h>

#include "front/headless.h"
#include "front/terminal.h"
#include "front/window.h"

namespace front {

pc::DisplayKind ChooseDisplay(const pc::Settings& settings) {
    if (settings.display != pc::DisplayKind::Auto) return settings.display;
    if (isatty(STDOUT_FILENO)) return pc::DisplayKind::Terminal;
    if (WindowCanOpen()) return pc::DisplayKind::Window;
    return pc::DisplayKind::Headless;
}

pc::Display DisplayFor(pc::DisplayKind kind, const pc::Settings& settings) {
    switch (kind) {
        case pc::DisplayKind::Terminal:
            return TerminalDisplay(settings);
        case pc::DisplayKind::Window:
            return WindowDisplay(settings);
        case pc::DisplayKind::Auto:
        case pc::DisplayKind::Headless:
            break;
    }
    return HeadlessDisplay(settings);
}

}  // namespace front
