// The ways the file memory and the view end the program. They sit in one place because the
// ones that may strike while the viewer owns the screen give the user a readable DOS screen
// back first.
#pragma once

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
