// The whole parse of a piece into a block, with the screen width and the scan spelled out:
// init passes the screen's columns and the best scan; the tests try every scan and width.
#pragma once

#include <cstdint>

#include "filemem/parse/cell_parser.h"
#include "filemem/text_block.h"

void FillBlock(TBlock* b, uint32_t blockno, const uint8_t* buf, uint16_t n, bool last, int wrap,
               int width, CellScan scan, Reading reading = Reading::Cp437);
