// The record of one stretch of the viewed file as screen cells, cut into display lines, and how
// its bytes become characters: what the parse fills, apart from the block's life (text_block.h).
#pragma once

#include <cstdint>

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
enum class TextEncoding { Cp437, Utf8, Detect };
