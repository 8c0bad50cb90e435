/*
 * Reads the VEXO_* environment variables into one settings record. Choices and numbers go through
 * parsers that turn an empty value into the default and refuse an unknown one, while paths and
 * scripts are taken as they stand. Once the kind of display is known, a second step carries the
 * clock and idle limit into the machine's settings.
 */
#include "front/display_settings.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace front {
namespace {

// getenv gives null for an unset variable, which thus reads the same as an empty one.
std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

DisplayKind ParseDisplay(const std::string& v) {
    if (v.empty() || v == "auto") return DisplayKind::Auto;
    if (v == "terminal") return DisplayKind::Terminal;
    if (v == "window") return DisplayKind::Window;
    if (v == "headless") return DisplayKind::Headless;
    pc::RefuseSetting("VEXO_DISPLAY", v, "terminal, window, headless or auto");
}

TerminalMode ParseTerminal(const std::string& v) {
    if (v.empty() || v == "auto") return TerminalMode::Auto;
    if (v == "pictures") return TerminalMode::Pictures;
    if (v == "kitty") return TerminalMode::Kitty;
    if (v == "sixel") return TerminalMode::Sixel;
    if (v == "cells") return TerminalMode::Cells;
    pc::RefuseSetting("VEXO_TERMINAL", v, "auto, pictures, kitty, sixel or cells");
}

bool ParseAspect(const std::string& v) {
    if (v.empty() || v == "1:1") return false;
    if (v == "4:3") return true;
    pc::RefuseSetting("VEXO_ASPECT", v, "4:3 (the shape of a VGA monitor) or 1:1 (square pixels)");
}

int ParseScale(const std::string& v) {
    if (v.empty()) return 0;
    char* end = nullptr;
    errno = 0;
    long n = std::strtol(v.c_str(), &end, 10);
    // strtol reports overflow only through errno, hence the reset above. *end catches a tail as in
    // 2x, and end at the start catches text without digits. The range is tested on the long,
    // before it narrows to int.
    if (errno || *end || end == v.c_str() || n < 0 || n > 16)
        pc::RefuseSetting("VEXO_SCALE", v,
                          "a whole factor from 1 to 16, or 0 for the largest that fits");
    return static_cast<int>(n);
}

double ParseIdle(const std::string& v, double fallback) {
    if (v.empty()) return fallback;
    char* end = nullptr;
    errno = 0;
    double s = std::strtod(v.c_str(), &end);
    // strtod accepts inf and nan, and nan would pass both comparisons, so isfinite is needed.
    if (errno || *end || end == v.c_str() || !std::isfinite(s) || s <= 0 || s > 1e6)
        pc::RefuseSetting("VEXO_IDLE", v, "a number of seconds above 0");
    return s;
}

}  // namespace

DisplaySettings DisplaySettingsFromEnvironment() {
    DisplaySettings s;
    s.display = ParseDisplay(Variable("VEXO_DISPLAY"));
    s.terminal.mode = ParseTerminal(Variable("VEXO_TERMINAL"));
    s.terminal.log = Variable("VEXO_TERMINAL_LOG");
    s.window.aspect43 = ParseAspect(Variable("VEXO_ASPECT"));
    s.window.scale = ParseScale(Variable("VEXO_SCALE"));
    s.keyscript = Variable("VEXO_KEYS");
    s.shots = Variable("VEXO_SHOTS");
    s.idlelimit = ParseIdle(Variable("VEXO_IDLE"), s.idlelimit);
    return s;
}

// The kind is passed apart from settings.display, which may still be Auto; Auto here would mean
// the real clock.
pc::Settings MachineSettingsFor(pc::Settings machine, DisplayKind kind,
                                const DisplaySettings& settings) {
    machine.virtualclock = kind == DisplayKind::Headless;
    machine.idlelimit = settings.idlelimit;
    return machine;
}

}  // namespace front
