#include "filemem/fatal.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/pc.h"

namespace {

constexpr const char* kProgram = "vexo";

enum class Screen { Leave, ModeOnly, ModeAndCursor };

[[noreturn]] void Die(Screen screen, int code, const char* format, va_list args) {
    std::fflush(nullptr);  // whatever the streams still hold goes out before the message
    if (screen != Screen::Leave) BiosSetVideoMode(3);
    if (screen == Screen::ModeAndCursor) BiosSetCursorPos(0, 0);
    std::fprintf(stderr, "%s: ", kProgram);
    std::vfprintf(stderr, format, args);
    std::fflush(stderr);
    std::exit(code);
}

[[noreturn]] void DieErrno(Screen screen, int err) {
    std::fflush(nullptr);
    if (screen != Screen::Leave) BiosSetVideoMode(3);
    if (screen == Screen::ModeAndCursor) BiosSetCursorPos(0, 0);
    std::fprintf(stderr, "%s: %s\n", kProgram, std::strerror(err));
    std::fflush(stderr);
    std::exit(1);
}

}  // namespace

void FatalBeforeScreen(int code, const char* format, ...) {
    va_list args;
    va_start(args, format);
    Die(Screen::Leave, code, format, args);
}

void FatalErrnoBeforeScreen(int err) {
    DieErrno(Screen::Leave, err);
}

void FatalOnScreen(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Die(Screen::ModeAndCursor, 1, format, args);
}

void FatalErrnoOnScreen(int err) {
    DieErrno(Screen::ModeAndCursor, err);
}

void FatalOnScreenKeepCursor(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Die(Screen::ModeOnly, 1, format, args);
}
