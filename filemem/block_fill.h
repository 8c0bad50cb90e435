// The whole parse of a piece into a block, with the screen width and the scan spelled out:
// init passes the screen's columns and the best scan; the tests try every scan and width.
#pragma once

#include <cstdint>

#include "filemem/block_record.h"
#include "filemem/parse/cell_parser.h"

void FillBlock(TBlock* b, uint32_t blockno, const uint8_t* buf, uint16_t n, bool last, int wrap,
               int width, CellScan scan, TextEncoding encoding = TextEncoding::Cp437,
               bool escapes = false);
