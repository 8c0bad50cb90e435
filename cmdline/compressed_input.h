// Compressed files, known by their first bytes whatever their name, read through libarchive's
// own decoders (never an outside program).
#pragma once

#include <cstddef>
#include <cstdint>

enum class Compression { None, Gzip, Xz, Bzip2, Zstd };

// What the first bytes of a file say it is.
Compression CompressionOf(const uint8_t* head, size_t size);
const char* CompressionName(Compression kind);

// Prepares the decoding of the file open in fd. false with the reason in why when the decoder
// cannot be had.
bool OpenDecompression(int fd, Compression kind, char* why, size_t whysize);
// A copy's source that gives the decompressed bytes; at damage, the bytes before it and then
// the reason.
long ReadDecompressed(void* context, uint8_t* buf, size_t size, char* why, size_t whysize);
void CloseDecompression();
// The context ReadDecompressed takes.
void* DecompressionContext();
