// Before the display has taken the terminal, a program that asks a question on the ordinary
// screen reads its answer as one key: while it waits for a key the terminal's line editing and
// echo are off (signal keys and output processing stay as they are), and they come back as
// soon as the key is in, and on every way out (exit, a fatal signal, a stop with Ctrl-Z).
#pragma once

namespace front {

// Line editing and echo off on the terminal fd, until LeaveKeyMode. Nothing when already so.
void EnterKeyMode(int fd);
// The modes as they were. Async-signal-safe.
void LeaveKeyMode();

}  // namespace front
