// Several files from the command line: moving between them, each kept at its place.
#pragma once

// The key after the colon: n shows the next file, p the previous one; any other does nothing.
void FileCommand();
// Shows the file step places on (+1 the next, -1 the previous), passing over one that cannot
// be opened now (with a notice in the status line). At either end, or with one file, a beep.
void SwitchFile(int step);
