// One stretch of the viewed file as screen cells, cut into display lines.
#pragma once

#include <cstdint>

#include "filemem/block_record.h"
#include "filemem/line_ref.h"
#include "filemem/line_table.h"

// Builds a block and fills it from buf (n bytes); none when the record cannot be allocated.
// The piece is only read: a missing final line feed of the last piece is supplied by the parse.
// escapes: colour escapes and overstrikes become the cells' colours (filemem/parse/escape_parse.h).
TBlock* NewTBlock(TBlock* self, uint32_t blockno, uint16_t size, uint8_t* buf, uint16_t n,
                  bool last, int wrap, TextEncoding encoding = TextEncoding::Cp437,
                  bool escapes = false);
// The same, but none also when the cells or tables cannot be allocated, with nothing kept.
TBlock* NewTBlockIfRoom(uint32_t blockno, uint16_t size, uint8_t* buf, uint16_t n, bool last,
                        int wrap, TextEncoding encoding, bool escapes = false);
// Parses the piece buf[0 .. n) into b, replacing what it held; last: the piece reaches the end
// of the file. wrap: 0 none, 1 column wrap, 2 word wrap, at the screen's width.
void init(TBlock* b, uint32_t blockno, uint8_t* buf, uint16_t n, bool last, int wrap,
          TextEncoding encoding = TextEncoding::Cp437, bool escapes = false);
// Frees the cells and tables; bit 0 of flags frees the record too.
void destroy(TBlock* b, int flags);
