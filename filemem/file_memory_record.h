// The file memory's record and the operations behind its public face: reading a block into a
// slot, finding the block and the slot of a line, and the indexes that keep those lookups free
// of any walk over the slots.
#pragma once

#include <cstdint>

#include "filemem/file_memory.h"

struct TFileMem {
    uint8_t* readbuf;   // bsize / 2 bytes: every piece of the file is read into it
    int fd;             // the viewed file, open read-only; not ours to close
    int64_t flen;       // length of the file; lowered when reads show it has shrunk
    TBlock** bdat;      // bdatcap slots, each a block or null
    BlockInfo* binfo;   // binfocap records: the blocks of the file known so far, in order
    uint32_t nslots;    // slots in use
    uint32_t nblocks;   // records filled
    uint16_t bsize;     // cell bytes of every block
    int wrap;           // 0 none, 1 column wrap, 2 word wrap
    int lookahead;      // lines after a requested one that must be in memory with it
    int32_t curline;    // the line last returned by fetchLine or nextLine; -1 at first
    uint32_t binfocap;  // capacity of binfo (and slotof) in records
    uint32_t bdatcap;   // capacity of bdat (and inslots) in slots
    int ready;          // 0 while the constructor loads the first blocks
    int32_t lastline;   // the file's last line; -1 until the block holding it has been read

    // Beside the tables above: which slot holds each block (-1 none), and the block numbers
    // held by the slots in order, so that a line already in memory costs the same however
    // many slots there are.
    int32_t* slotof;    // binfocap entries
    uint32_t* inslots;  // nslots entries in use, ascending (a block held twice is there twice)
    int64_t nextofs;    // where block nblocks begins: the end of the last known block's lines
    int64_t filepos;    // the descriptor's position as far as we know (-1 unknown)
    uint32_t hint;      // the block of the last line looked up
    int32_t linelimit;  // the largest line number handed out; the file ends there for us
    uint64_t nreads;    // read() calls on the file
    uint64_t nloads;    // blocks put into slots, first reads and reloads alike
};

// Result codes of readblock: done, end of file, the system's numbers for lack of memory and
// for an invalid argument.
constexpr int RB_DONE = 0;
constexpr int RB_EOF = -1;
constexpr int RB_NOMEM = 8;
constexpr int RB_INVALID = 19;

// The largest line number the file memory hands out, with room above it for a screenful and
// its look-ahead in 32-bit arithmetic.
constexpr int32_t MAX_LINE_NUMBER = INT32_MAX - 4096;

// Reads block a of the file, which starts at offset p, into slot b.
int readblock(TFileMem* fm, uint32_t a, uint32_t b, int64_t p);

// The block (record index) whose lines include line, or -1: below 1, or beyond what is known.
int32_t blockOfLine(TFileMem* fm, int32_t line);
// A slot whose block holds line, or -1.
int32_t slotOfLine(TFileMem* fm, int32_t line);
int32_t firstLoadedLine(TFileMem* fm);

// Where block a begins and which line is its first, for a known block or for the next new one
// (a = nblocks).
int64_t BlockStart(const TFileMem* fm, uint32_t a);
int32_t BlockFirst(const TFileMem* fm, uint32_t a);

// Index upkeep when slot s, which held block old (hadold), now holds block a.
void NoteSlotLoaded(TFileMem* fm, uint32_t s, bool hadold, uint32_t old, uint32_t a);
// Grows binfo and slotof to hold at least one record more. False when memory is short.
bool GrowBlockTable(TFileMem* fm);
