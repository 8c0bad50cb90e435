// The inner loop of a block's parse: a piece of the file, already cut to whole lines, becomes
// cells and line starts. Runs of ordinary bytes are copied into cells in bulk and the bytes
// below 0x20 are found with vector scans, so that a screenful of ordinary text costs a few
// instructions per 32 bytes rather than a branch per byte.
#pragma once

#include <cstdint>

#include "filemem/block_record.h"
#include "filemem/parse/cpu_features.h"

// Parses buf[0 .. n) into b, whose tables hold the single line start 0 on entry. endline: the
// piece is the file's last and its last byte is no line feed, so the end of the piece ends the
// last line as a line feed there would, without a byte of the file to count in used. Leaves
// nlines, used, fofs, zlen and every byte of dat as the block's parse defines them (before
// wrapping). utf8: the bytes are read as UTF-8. A character whose cells do not all fit into dat
// takes those that do; a character that the end of a piece cuts short, unless the piece is
// the file's last or holds nothing before it, waits for the next block, as a line does.
// cut: buf is a piece from the middle of the file, whose lines end at its last line feed (the
// parse finds it; what follows it waits for the next block).
void ParseCells(TBlock* b, const uint8_t* buf, uint32_t n, bool endline,
                CellScan scan = CellScan::Best, bool utf8 = false, bool cut = false);
