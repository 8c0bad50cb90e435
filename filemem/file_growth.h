// A file that grows while it is shown: a copy of piped or decompressed input that is still
// being written. The file memory shows the file as it was when it was last told its length.
#pragma once

#include <cstdint>

#include "filemem/file_memory.h"

// The file now has length bytes. What was learnt from its old end is learnt again from the
// longer file (the last line may have been cut short, and the last block may take more lines),
// and the end of the file is no longer known: the next read that reaches it finds it anew. Of
// the blocks after them, only a few are loaded into new slots at once; preloadSome loads the
// rest, and fetchLine whatever a line it is asked for needs. True when anything changed; then
// every line reference handed out before may show other cells.
bool growFile(TFileMem* fm, int64_t length);
// The length the file memory takes the file to have.
int64_t knownLength(const TFileMem* fm);
