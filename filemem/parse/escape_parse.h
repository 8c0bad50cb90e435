// The block parse of a pager's input: the colour escapes (filemem/parse/sgr_colours.h) and man's
// overstrikes (filemem/parse/overstrike.h) become the cells' colours and take no cells of their
// own; everything else becomes cells as the parse of filemem/cell_parser.h makes them. Each line of
// the file begins in the default colours, as the tools that colour their output write it, so
// that a block's cells do not depend on the blocks before it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "filemem/text_block.h"

// Whether the piece holds a byte that the pager's parse reads otherwise (ESC or backspace);
// without one, the piece's cells are those of the plain parse.
bool HoldsEscapes(const uint8_t* buf, size_t n);

// As ParseCells (filemem/cell_parser.h), with the escapes and overstrikes decoded, one byte at
// a time.
void ParseEscapedCells(TBlock* b, const uint8_t* buf, uint32_t n, bool endline, bool utf8,
                       bool cut);
