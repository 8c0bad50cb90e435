/*
 * Turns a failure into a last message and an exit code. The formatted variants go through Die and
 * the errno ones through FatalErrno, and both call Prepare before they print, so the screen is
 * settled by then.
 */
#include "base/fatal.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/program_name.h"
#include "pc/pc.h"

namespace {

// Whatever the streams still hold goes out before the message; the message is the last word.
void Prepare(FatalScreen screen) {
    std::fflush(nullptr);
    if (screen != FatalScreen::Leave) BiosSetVideoMode(3);
    // Zero-based: 0, 0 is the header's column 1, row 1.
    if (screen == FatalScreen::ModeAndCursor) BiosSetCursorPos(0, 0);
}

[[noreturn]] void Die(FatalScreen screen, int code, const char* prefix, const char* format,
                      va_list args) {
    Prepare(screen);
    if (prefix != nullptr) std::fprintf(stderr, "%s: ", prefix);
    // No newline is added here, unlike in FatalErrno, so format must bring its own.
    std::vfprintf(stderr, format, args);
    std::fflush(stderr);
    std::exit(code);
}

}  // namespace

void Fatal(FatalScreen screen, int code, const char* prefix, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Die never returns, so no va_end follows.
    Die(screen, code, prefix, format, args);
}

// err comes by value because the calls in Prepare may overwrite errno before strerror reads it.
void FatalErrno(FatalScreen screen, const char* prefix, int err) {
    Prepare(screen);
    std::fprintf(stderr, "%s: %s\n", prefix, std::strerror(err));
    std::fflush(stderr);
    std::exit(1);
}

void EndProgram(int code) {
    // Prepare is not used, so the video mode stays as it is.
    std::fflush(nullptr);
    std::exit(code);
}

void FatalBeforeScreen(int code, const char* format, ...) {
    va_list args;
    va_start(args, format);
    Die(FatalScreen::Leave, code, ProgramName, format, args);
}

void FatalErrnoBeforeScreen(int err) {
    FatalErrno(FatalScreen::Leave, ProgramName, err);
}

void FatalOnScreen(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Die(FatalScreen::ModeAndCursor, 1, ProgramName, format, args);
}

void FatalErrnoOnScreen(int err) {
    FatalErrno(FatalScreen::ModeAndCursor, ProgramName, err);
}

void FatalOnScreenKeepCursor(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Die(FatalScreen::Mode, 1, ProgramName, format, args);
}
