// A zlib stream written from what a picture of the VGA's pixels is made of: runs of one byte
// (or of one pixel's bytes) and rows that repeat the row above. A general compressor finds
// such runs by looking at every byte, and at scale s every VGA pixel is s × s of them; here
// the stream is written from the runs themselves, so its cost grows with the runs, not with
// the bytes. One block, with Huffman codes made for the frame's own runs.
#pragma once

#include <cstdint>
#include <vector>

namespace front {

// A stretch of the stream's bytes as Adler-32 needs it: its length, the sum of its bytes, and
// the sum of each byte times the number of bytes from it to the end. A row's are kept whole (a
// row of 10^6 bytes stays far inside 64 bits), the stream's modulo 65521.
struct AdlerPiece {
    uint64_t length = 0, sum = 0, weight = 0;
};

struct DeflateRuns {
    std::vector<uint32_t> tokens;  // a literal byte, or a copy: its length and distance
    uint32_t literals[286]{};      // how often each literal/length code is used
    uint32_t distances[30]{};      // and each distance code
    AdlerPiece all, row, lastrow;  // the stream, the row being written, the one before
};

// Starts a new stream; the work space is kept.
void StartDeflate(DeflateRuns* d);
// count times the unit of size bytes (1 to 4), in the row being written.
void AddRun(DeflateRuns* d, const uint8_t* unit, int size, int count);
void EndRow(DeflateRuns* d);
// The row just ended once more, copied. False (and nothing added) when it is too long for a
// copy to reach back to (32 KiB): the caller writes it again.
bool RepeatRow(DeflateRuns* d);
// Appends the finished zlib stream.
void FinishDeflate(DeflateRuns* d, std::vector<uint8_t>* out);

}  // namespace front
