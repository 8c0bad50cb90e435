// One stretch of the viewed file as screen cells, cut into display lines.
#pragma once

#include <cstdint>

#include "filemem/line_ref.h"

constexpr uint16_t MIN_BLOCK_SIZE = 4096;

struct TBlock {
    uint16_t size;      // bytes of dat; even, at least 4096
    uint16_t used;      // bytes of the last piece that the block's complete lines cover
    uint8_t* dat;       // cells
    uint16_t* fofs;     // maxlines line starts (byte offsets in dat)
    uint16_t* zlen;     // maxlines line lengths in bytes
    uint16_t nlines;    // lines in the tables
    uint16_t maxlines;  // size / 64
    uint16_t cur;       // line last returned by line()
    uint32_t blockno;   // the file block this TBlock holds now
    // Bytes at the start of dat that may hold something but the fill byte 0x03; the rest of
    // dat is known to hold it, so that a parse fills again only what is not.
    uint16_t dirty;
};

// How the bytes of the file become characters: each byte a code page 437 character, or UTF-8,
// each character its code page 437 cells (pc/cp437.h), a byte that is no UTF-8 as itself.
// Detect is the file memory's: UTF-8 when the first piece of the file is UTF-8 with at least
// one character beyond ASCII; a block takes it as code page 437.
enum class Reading { Cp437, Utf8, Detect };

// Builds a block and fills it from buf (n bytes); none when the record cannot be allocated.
// The piece is only read: a missing final line feed of the last piece is supplied by the parse.
// escapes: colour escapes and overstrikes become the cells' colours (filemem/parse/escape_parse.h).
TBlock* NewTBlock(TBlock* self, uint32_t blockno, uint16_t size, uint8_t* buf, uint16_t n,
                  bool last, int wrap, Reading reading = Reading::Cp437, bool escapes = false);
// The same, but none also when the cells or tables cannot be allocated, with nothing kept.
TBlock* NewTBlockIfRoom(uint32_t blockno, uint16_t size, uint8_t* buf, uint16_t n, bool last,
                        int wrap, Reading reading, bool escapes = false);
// Parses the piece buf[0 .. n) into b, replacing what it held; last: the piece reaches the end
// of the file. wrap: 0 none, 1 column wrap, 2 word wrap, at the screen's width.
void init(TBlock* b, uint32_t blockno, uint8_t* buf, uint16_t n, bool last, int wrap,
          Reading reading = Reading::Cp437, bool escapes = false);
void addbreak(TBlock* b, uint16_t offset);
// A new line start at offset within line k, cutting it in two; the later lines move up. The
// table must have room for one line more.
void splitLine(TBlock* b, uint32_t k, uint16_t offset);
LineRef line(TBlock* b, uint32_t k);
inline uint16_t nlines(const TBlock* b) {
    return b->nlines;
}
inline uint16_t used(const TBlock* b) {
    return b->used;
}
// Frees the cells and tables; bit 0 of flags frees the record too.
void destroy(TBlock* b, int flags);
