// Where the lines are: the block of a line, what the slots hold, and the indexes that keep
// those lookups free of any walk over the slots.
#pragma once

#include <cstdint>

#include "filemem/file_memory_record.h"

int32_t LastLineOf(const BlockInfo& b);

// The block (record index) whose lines include line, or -1: below 1, or beyond what is known.
int32_t blockOfLine(TFileMem* fm, int32_t line);
int32_t firstLoadedLine(TFileMem* fm);

// Where block a begins and which line is its first, for a known block or for the next new one
// (a = nblocks).
int64_t BlockStart(const TFileMem* fm, uint32_t a);
int32_t BlockFirst(const TFileMem* fm, uint32_t a);

// Index upkeep when slot s, which held block old (hadold), now holds block a.
void NoteSlotLoaded(TFileMem* fm, uint32_t s, bool hadold, uint32_t old, uint32_t a);
// Grows binfo and slotof to hold at least one record more. False when memory is short.
bool GrowBlockTable(TFileMem* fm);
