// Job control and resizing for a display that has taken the terminal over: Ctrl-Z (SIGTSTP)
// gives the terminal back and stops, SIGCONT asks for it to be taken again and redrawn, SIGWINCH
// for a redraw at the new size. The handlers only note what happened and wake the display's
// input poll through a pipe; the display does the work in the program's thread.
#pragma once

namespace front {

// giveback must be async-signal-safe: the stop handler calls it before the process stops, when
// the program is in the foreground of the terminal fd.
bool InstallTerminalSignals(int fd, void (*giveback)());
void RemoveTerminalSignals();

// The read end of the wake-up pipe (-1 when not installed): readable after any of the signals.
int TerminalSignalFd();

struct TerminalEvents {
    bool resumed = false;  // continued after a stop: take the terminal again, redraw all
    bool resized = false;  // the window changed size
};
// Takes the events noted since the last call; drain also empties the pipe (after a poll found
// it readable).
TerminalEvents TakeTerminalEvents(bool drain);

// Brackets a write to the terminal: a stop that arrives meanwhile waits for its end, so that
// the terminal is never given back in the middle of an escape sequence.
void BeginTerminalWrite();
void EndTerminalWrite();

// Whether the program's process group is the terminal's foreground one (also when that cannot
// be told). In the background the terminal is the shell's: changing its modes would stop the
// program with SIGTTOU, inside a stop handler a second stop that one fg does not end.
// Async-signal-safe.
bool InTerminalForeground(int fd);

// Stops the program as the terminal's suspend key would (the terminal's own is off): the
// terminal given back, then the whole process group stopped, so that a script or a git that
// waits for the viewer stops with it and the shell gets its prompt back.
void SuspendProgram();

// Stops the process (with group, its whole process group) with SIGTSTP's default action and
// returns once it is continued, with the handler that was installed put back.
// Async-signal-safe: for use inside a SIGTSTP handler.
void StopUntilContinued(bool group = false);

}  // namespace front
