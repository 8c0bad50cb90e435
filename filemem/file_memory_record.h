// The file memory's record, which only filemem/ looks into: block_reading.h fills its slots,
// block_index.h finds lines in them, file_memory_reload.h refills them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "filemem/file_memory.h"
#include "filemem/parse/piece_sieve.h"

struct TFileMem {
    uint8_t* readbuf;       // bsize / 2 bytes: every piece of the file is read into it
    int fd;                 // the viewed file, open read-only; not ours to close
    int64_t flen;           // length of the file; lowered when reads show it has shrunk
    TBlock** bdat;          // bdatcap slots, each a block or null
    BlockInfo* binfo;       // binfocap records: the blocks of the file known so far, in order
    uint32_t nslots;        // slots in use
    uint32_t nblocks;       // records filled
    uint16_t bsize;         // cell bytes of every block
    int wrap;               // 0 none, 1 column wrap, 2 word wrap
    TextEncoding encoding;  // how the bytes become characters; Detect until a piece beyond ASCII
    bool escapes;           // colour escapes and overstrikes become colours
    int lookahead;          // lines after a requested one that must be in memory with it
    int32_t curline;        // the line last returned by fetchLine or nextLine; -1 at first
    uint32_t binfocap;      // capacity of binfo (and slotof) in records
    uint32_t bdatcap;       // capacity of bdat in slots (and of inslots in pairs)
    int ready;              // 0 while the constructor loads the first blocks
    int32_t lastline;       // the file's last line; -1 until the block holding it has been read

    // Beside the tables above: which slot holds each block (-1 none), and the block numbers
    // held by the slots in order, so that a line already in memory costs the same however
    // many slots there are.
    int32_t* slotof;  // binfocap entries
    // 2 x bdatcap entries, nslots in use from inslotsat on, ascending (a block held twice is
    // there twice); room on both sides, so that a block leaving one end and one coming at the
    // other (as a walk loads them) move nothing between them.
    uint32_t* inslots;
    uint32_t inslotsat;
    int64_t nextofs;    // where block nblocks begins: the end of the last known block's lines
    int64_t filepos;    // the descriptor's position as far as we know (-1 unknown)
    uint32_t hint;      // the block of the last line looked up
    int32_t linelimit;  // the largest line number handed out; the file ends there for us
    uint64_t nreads;    // read() calls on the file
    uint64_t nloads;    // blocks put into slots, first reads and reloads alike
    // The first block whose piece reached the end of the file as it was then, NO_TAIL for none:
    // when the file grows, it and the blocks after it are learnt again (file_growth.h).
    uint32_t tailfrom;

    // A walk to a line far ahead (End of Text) passes over most blocks it loads: while skim is
    // set, a block whose lines can be counted without its cells is only counted, and its
    // slot's flag in owed says that its cells are made when a line of it is first asked for.
    int skim;
    uint8_t* owed;  // bdatcap flags: 0, OWED_COUNTED or OWED_SIEVED
    // A walk that looks for a run of cells (the search) skims through a sieve: while sieving is
    // set, a block is only counted when its piece cannot hold the sieve's run, and its slot's
    // flag says so (OWED_SIEVED) for as long as the run stays the same; the other blocks get
    // their cells at once. sieve.run.n is 0 until a walk sets a run.
    int sieving;
    PieceSieve sieve;
    uint64_t npassed;  // blocks such walks passed over
    // The pieces that skimming counts come from a larger window of the file, read at once:
    // file bytes aheadpos to aheadpos + aheadlen. Beside the far heap, as the block table.
    uint8_t* ahead;
    int64_t aheadpos;
    uint32_t aheadlen;

    // The first blocks are loaded at once only as far as the first screen needs; the rest of
    // the slots fill while the program waits for keys, or when a line beyond them is asked
    // for. farleft is the free far memory as the loading sees it: what it found less what the
    // file memory took since, so that the slots end as they would had nothing else been
    // allocated meanwhile.
    int preloading;
    size_t farleft;
    void* spare;  // held back while the slots fill, given up when they stop (file_memory.cpp)
    // The file has grown since the slots stopped filling: new slots take the blocks after the
    // known ones while the heap has room, a few at a time as the preload does.
    int growing;
    // Input copied while it is shown: the furthest file offset its lines have been needed to
    // (read_on.h), which the copy may run ahead of by a bounded amount.
    int64_t reached;
};

// Free far memory kept back for everything that is allocated after the file memory.
constexpr size_t FAR_RESERVE = 12288;

// Goes on with the preload (or with the blocks of a file that has grown) until line and the n
// lines after it are in memory, or there is nothing more to load into new slots. True when
// they are in memory.
bool preloadFor(TFileMem* fm, int32_t line, int n);

// Far memory a new block must find free, beside the reserve, while the slots are filled: its
// cells and line tables, with room to spare for the heap's bookkeeping.
constexpr size_t BlockRoom(uint16_t bsize) {
    return bsize + 4u * (bsize / 64u) + 256u;
}

constexpr uint32_t NO_TAIL = UINT32_MAX;

// A slot's block that was only counted: its cells are made when a line of it is asked for. A
// sieved one is known besides to hold no run of the sieve's cells.
constexpr uint8_t OWED_COUNTED = 1;
constexpr uint8_t OWED_SIEVED = 2;

// The largest line number the file memory hands out, with room above it for a screenful and
// its look-ahead in 32-bit arithmetic.
constexpr int32_t MAX_LINE_NUMBER = INT32_MAX - 4096;
