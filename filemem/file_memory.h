// Random access to the display lines of the viewed file, numbered from 1, in bounded memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "filemem/line_ref.h"
#include "filemem/text_block.h"

struct BlockInfo {
    int64_t offset;  // file offset of the block's first byte
    int32_t first;   // number of the block's first line
    uint16_t lines;  // lines in the block
};

struct TFileMem;  // the record is filemem's own (file_memory_record.h)

// Opens nothing: fd is the viewed file, open read-only. Loads the first blocks, until the file
// ends or free memory runs short. None when the record cannot be allocated; every other
// failure ends the program.
// escapes: colour escapes and overstrikes become the cells' colours (filemem/parse/escape_parse.h).
TFileMem* NewTFileMem(TFileMem* self, int fd, int lookahead, int wrap, uint16_t blocksize,
                      TextEncoding encoding = TextEncoding::Cp437, bool escapes = false);
// The same, but loads at once only what the first screen needs (lines 1 to 1 + lookahead, or
// the whole of a shorter file), so that it shows without waiting for the rest. The rest comes
// with preloadSome, or before any line that lies beyond it is handed out.
TFileMem* OpenTFileMem(TFileMem* self, int fd, int lookahead, int wrap, uint16_t blocksize,
                       TextEncoding encoding = TextEncoding::Cp437, bool escapes = false);
// How the file's bytes are read: code page 437 or UTF-8, decided from the first piece beyond
// plain ASCII when the file memory was asked to detect it; Detect until such a piece is read.
TextEncoding encodingOf(const TFileMem* fm);
// Loads the next few blocks of those NewTFileMem would have loaded, or of those a file that
// has grown brings for new slots (file_growth.h); false once there are none.
bool preloadSome(TFileMem* fm);
void destroy(TFileMem* fm, int flags);
// The free far memory in which a file memory holds every screen of lookahead + 1 lines in
// blocks of blocksize, whatever the file. It works in less, down to one block, but then a
// screen whose lines lie in more blocks than half of its slots shows empty rows.
size_t farMemoryForAnyScreen(int lookahead, uint16_t blocksize);

// fetchLine, which loads blocks as needed, is file_memory_reload.h's.
LineRef nextLine(TFileMem* fm);               // the line after the last returned, no loading
LineRef getLine(TFileMem* fm, int32_t line);  // in memory only
bool isLoaded(TFileMem* fm, int32_t line, int n);

// The block in memory that holds line, the number of its first line, and how many of its lines
// from there on getLine hands out; block null when line is not in memory. For walks that go
// through the lines of a block at once. Valid until the next call that may load blocks.
struct BlockLines {
    TBlock* block;
    int32_t first;
    uint32_t count;
};
BlockLines blockLinesOf(TFileMem* fm, int32_t line);
int32_t lastLoadedLine(TFileMem* fm);
int32_t lastline(const TFileMem* fm);  // -1 until known

// Blocks put into slots so far. A caller that keeps references across a fetchLine compares it
// before and after: when it changed, cells it points into may hold other lines now.
uint64_t blockLoads(const TFileMem* fm);
// read() calls made on the file so far.
uint64_t fileReads(const TFileMem* fm);
uint32_t slotsInUse(const TFileMem* fm);
