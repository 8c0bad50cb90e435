#include "pc/settings.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pc/far_heap.h"

namespace pc {

namespace {

Settings current;

[[noreturn]] void Bad(const char* name, const std::string& value, const char* expected) {
    std::fprintf(stderr, "vexo: %s=\"%s\" is not valid: %s\n", name, value.c_str(), expected);
    std::exit(1);
}

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

DisplayKind ParseDisplay(const std::string& v) {
    if (v.empty() || v == "auto") return DisplayKind::Auto;
    if (v == "terminal") return DisplayKind::Terminal;
    if (v == "window") return DisplayKind::Window;
    if (v == "headless") return DisplayKind::Headless;
    Bad("VEXO_DISPLAY", v, "terminal, window, headless or auto");
}

size_t ParseSize(const char* name, const std::string& v) {
    constexpr const char* kExpected = "a number of bytes, optionally with k, m or g (such as 40k)";
    size_t i = 0;
    unsigned long long n = 0;
    while (i < v.size() && v[i] >= '0' && v[i] <= '9') {
        unsigned digit = static_cast<unsigned>(v[i] - '0');
        if (n > (~0ull - digit) / 10) Bad(name, v, kExpected);
        n = n * 10 + digit;
        ++i;
    }
    if (i == 0) Bad(name, v, kExpected);
    unsigned shift = 0;
    if (i < v.size()) {
        switch (v[i]) {
            case 'k':
            case 'K':
                shift = 10;
                break;
            case 'm':
            case 'M':
                shift = 20;
                break;
            case 'g':
            case 'G':
                shift = 30;
                break;
            default:
                Bad(name, v, kExpected);
        }
        ++i;
    }
    if (i != v.size()) Bad(name, v, kExpected);
    constexpr unsigned long long kMax = 1ull << 40;
    if (n == 0 || n > (kMax >> shift)) Bad(name, v, "between 1 byte and 1024g");
    return static_cast<size_t>(n << shift);
}

TerminalMode ParseTerminal(const std::string& v) {
    if (v.empty() || v == "auto") return TerminalMode::Auto;
    if (v == "pictures") return TerminalMode::Pictures;
    if (v == "kitty") return TerminalMode::Kitty;
    if (v == "sixel") return TerminalMode::Sixel;
    if (v == "cells") return TerminalMode::Cells;
    Bad("VEXO_TERMINAL", v, "auto, pictures, kitty, sixel or cells");
}

bool ParsePrinterText(const std::string& v) {
    if (v.empty() || v == "utf8") return true;
    if (v == "cp437") return false;
    Bad("VEXO_PRINTER_TEXT", v,
        "utf8 (UTF-8 text with LF line ends) or cp437 (the PC's bytes with CR LF)");
}

bool ParseAspect(const std::string& v) {
    if (v.empty() || v == "1:1") return false;
    if (v == "4:3") return true;
    Bad("VEXO_ASPECT", v, "4:3 (the shape of a VGA monitor) or 1:1 (square pixels)");
}

int ParseScale(const std::string& v) {
    if (v.empty()) return 0;
    char* end = nullptr;
    errno = 0;
    long n = std::strtol(v.c_str(), &end, 10);
    if (errno || *end || end == v.c_str() || n < 0 || n > 16)
        Bad("VEXO_SCALE", v, "a whole factor from 1 to 16, or 0 for the largest that fits");
    return static_cast<int>(n);
}

double ParseIdle(const std::string& v, double fallback) {
    if (v.empty()) return fallback;
    char* end = nullptr;
    errno = 0;
    double s = std::strtod(v.c_str(), &end);
    if (errno || *end || end == v.c_str() || !std::isfinite(s) || s <= 0 || s > 1e6)
        Bad("VEXO_IDLE", v, "a number of seconds above 0");
    return s;
}

}  // namespace

const Settings& CurrentSettings() {
    return current;
}

void SetCurrentSettings(const Settings& settings) {
    current = settings;
}

Settings WithDisplay(Settings settings, DisplayKind kind) {
    settings.display = kind;
    settings.virtualclock = kind == DisplayKind::Headless;
    return settings;
}

Settings SettingsFromEnvironment() {
    Settings s;
    s = WithDisplay(s, ParseDisplay(Env("VEXO_DISPLAY")));
    std::string heap = Env("VEXO_FARHEAP");
    s.farheap = heap.empty() ? kDefaultFarHeap : ParseSize("VEXO_FARHEAP", heap);
    s.printer = Env("VEXO_PRINTER");
    s.printerutf8 = ParsePrinterText(Env("VEXO_PRINTER_TEXT"));
    std::string templimit = Env("VEXO_TEMPLIMIT");
    s.templimit = templimit.empty() ? 0 : ParseSize("VEXO_TEMPLIMIT", templimit);
    s.keyscript = Env("VEXO_KEYS");
    s.shots = Env("VEXO_SHOTS");
    s.window43 = ParseAspect(Env("VEXO_ASPECT"));
    s.windowscale = ParseScale(Env("VEXO_SCALE"));
    s.idlelimit = ParseIdle(Env("VEXO_IDLE"), s.idlelimit);
    s.terminal = ParseTerminal(Env("VEXO_TERMINAL"));
    s.terminallog = Env("VEXO_TERMINAL_LOG");
    return s;
}

}  // namespace pc
