// Every fatal end of the program, and every other end from inside a call, goes through here:
// the streams are flushed, the screen is set back as far as the viewer may have changed it,
// the message goes to stderr, and exit() lets the machine give the terminal back and remove
// the temporary copy of standard input on its way out.
#pragma once

enum class FatalScreen {
    Leave,          // the viewer is not on the screen yet
    Mode,           // video mode 3, the cursor where it is
    ModeAndCursor,  // video mode 3 and the cursor at column 1, row 1
};

// "<prefix>: <message>" on stderr, or the message alone when prefix is null; exit code code.
[[noreturn]] void Fatal(FatalScreen screen, int code, const char* prefix, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// "<prefix>: <the system's text for the error number err>", exit code 1.
[[noreturn]] void FatalErrno(FatalScreen screen, const char* prefix, int err);
// An end that is no failure (after the title screen, a listing): the streams flushed, exit code
// code.
[[noreturn]] void EndProgram(int code);

// The ends of the file memory and the view, in the program's name.
// "vexo: <message>" on stderr, exit code 1 (or code). The screen is left alone: the viewer
// is not on it yet.
[[noreturn]] void FatalBeforeScreen(int code, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// The same with the system's text for the error number err.
[[noreturn]] void FatalErrnoBeforeScreen(int err);
// Video mode 3 and the cursor at column 1, row 1 first, then "vexo: <message>", exit code 1.
[[noreturn]] void FatalOnScreen(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same with the system's text for the error number err.
[[noreturn]] void FatalErrnoOnScreen(int err);
// Video mode 3 but the cursor where it is (the too-small block size).
[[noreturn]] void FatalOnScreenKeepCursor(const char* format, ...)
    __attribute__((format(printf, 1, 2)));
