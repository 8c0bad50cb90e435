// Input copied while it is shown (file_growth.h) is copied only a bounded way ahead of the
// furthest line reached, so that input without end (a pipe from yes) takes no more of the
// disk than that while nobody looks further; End of Text and the search read on.
#pragma once

#include <cstdint>

#include "filemem/file_memory.h"

// How far the copy may run ahead of the end of the furthest block reached.
constexpr int64_t READ_AHEAD = int64_t{64} << 20;

// The file offset where the lines end that the file memory has handed out so far: the end of
// the block that holds the furthest line asked for and the screen after it, or the end of the
// known blocks for a line beyond them.
int64_t reachedOffset(TFileMem* fm);
// Lets the copy go on to READ_AHEAD past reachedOffset. Nothing for a file that is no copy.
void allowReadAhead(TFileMem* fm);
// For a walk at the end of the text while the copy is still coming: takes in what the copy
// holds (growFile), lets it go on, READ_AHEAD past that, or without bound when toend (End of
// Text, which stops only at a key), and waits up to a timer tick for it to add text. False
// when the copy has stopped and all of it is taken in, or the file is no copy; the caller
// looks for a key between calls, and stopReadingOn ends the reading on.
bool readOn(TFileMem* fm, bool toend);
// After reading on: the copy stops at what the file memory has taken in, until the next
// allowReadAhead lets it run ahead of the lines reached again.
void stopReadingOn(TFileMem* fm);
