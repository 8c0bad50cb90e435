// Reading one block of the file into a slot of the file memory.
#pragma once

#include <cstdint>

#include "filemem/file_memory_record.h"

// Result codes of readblock: done, end of file, the system's numbers for lack of memory and
// for an invalid argument.
constexpr int RB_DONE = 0;
constexpr int RB_EOF = -1;
constexpr int RB_NOMEM = 8;
constexpr int RB_INVALID = 19;

// Reads block a of the file, which starts at offset p, into slot b.
int readblock(TFileMem* fm, uint32_t a, uint32_t b, int64_t p);

// Reads the blocks after the known ones into slots of their own while the far heap has room
// for them: at construction from the file's start, and when the file has grown.
void preloadBlocks(TFileMem* fm);
// Makes the cells of the block in slot s, which was only counted: its piece is read again.
void makeCells(TFileMem* fm, uint32_t s);
// For a walk with a sieve: whether the block in slot s, which was only counted, cannot hold the
// sieve's run. When that is not known yet its piece is read again and sieved; a piece that may
// hold the run gets its cells.
bool sievedOut(TFileMem* fm, uint32_t s);
