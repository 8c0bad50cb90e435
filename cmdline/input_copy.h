// Input the viewer reads through a copy that the DOS layer makes beside it: standard input in
// pipe mode, a file compressed with gzip, xz, bzip2 or zstd, and a file that says it is empty
// but need not be (the files of /proc). The viewer shows the copy while it grows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cmdline/file_spec.h"

// Starts the copy from the routine source with context and makes it the file the viewer
// reads. false with the reason in why (whysize bytes) when it cannot be made.
bool StartInputCopy(ResolvedFile* file, long (*source)(void*, uint8_t*, size_t, char*, size_t),
                    void* context, char* why, size_t whysize);

// A copy's source that reads the descriptor in context as it is.
long ReadAsItIs(void* context, uint8_t* buf, size_t size, char* why, size_t whysize);

// For the viewed file, open in file->handle: when it is compressed or says it has no bytes,
// its copy becomes the file the viewer reads. Ends the program when that copy cannot be made.
void ReadThroughCopy(ResolvedFile* file);

// Ends the copy and closes what it read from; the copy's own handle is the caller's.
void EndInputCopy(ResolvedFile* file);
