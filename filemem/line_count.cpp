#include "filemem/line_count.h"

#include <cstring>

#include "filemem/cell_copy.h"

namespace {

constexpr uint32_t kChunk = 64;

// The count as it stands: the next byte, the cells so far, the table's entries (the open line's
// start among them), and the bytes covered by complete lines.
struct Tally {
    uint32_t j, cells, entries, used;
};

// One byte at a time, as the parse takes them, from where the chunks left off to the end.
// False at a tab.
bool CountTail(uint32_t size, uint32_t linecap, const uint8_t* buf, uint32_t n, bool endline,
               Tally& t) {
    const uint32_t total = n + (endline ? 1 : 0);  // past the piece: the last line's end
    for (; t.j < total && 2 * t.cells < size && t.entries < linecap; ++t.j) {
        const uint8_t c = t.j < n ? buf[t.j] : 0x0A;
        if (c == 0x09) return false;
        if (c == 0x0A) {
            t.used = t.j < n ? t.j + 1 : n;
            ++t.entries;
            t.cells += t.cells == 0;  // a blank, so that the new line does not start at 0
        } else if (c == 0x0D) {
            t.cells += t.cells == 0;
        } else if (c == 0x0C) {
            if (size - 2 * t.cells < 4) break;  // no room for it and the line after it
            t.used = t.j + 1;
            t.entries += 2;
            ++t.cells;
        } else {
            ++t.cells;
        }
    }
    return true;
}

// Chunks of 64 bytes, for as long as neither the piece, nor the cells, nor the table can end
// inside one; a chunk with special bytes other than line ends is counted byte by byte. False
// at a tab.
template <class Copy>
inline bool CountChunks(uint32_t size, uint32_t linecap, const uint8_t* buf, uint32_t n, Tally& t) {
    while (t.j + kChunk <= n && 2 * (t.cells + kChunk) < size) {
        const cellcopy::ChunkMasks m = Copy::Masks(buf + t.j);
        if (m.tabs) return false;
        const auto lines = static_cast<uint32_t>(__builtin_popcountll(m.linefeeds));
        if (m.special & ~m.removed) {  // form feeds, NULs, other control bytes
            const uint32_t end = t.j + kChunk;
            if (!CountTail(size, linecap, buf, end, false, t)) return false;
            if (t.j != end) break;
            continue;
        }
        if (t.entries + lines >= linecap) break;  // the table fills inside: byte by byte
        t.entries += lines;
        t.cells += kChunk - static_cast<uint32_t>(__builtin_popcountll(m.removed));
        if (m.linefeeds)
            t.used = t.j + kChunk - static_cast<uint32_t>(__builtin_clzll(m.linefeeds));
        t.j += kChunk;
    }
    return true;
}

#ifdef VEXO_X86
__attribute__((target("avx2,bmi,bmi2,popcnt"), flatten)) bool ChunksAvx2(uint32_t size,
                                                                         uint32_t linecap,
                                                                         const uint8_t* buf,
                                                                         uint32_t n, Tally& t) {
    return CountChunks<cellcopy::Avx2>(size, linecap, buf, n, t);
}
__attribute__((flatten)) bool ChunksSse2(uint32_t size, uint32_t linecap, const uint8_t* buf,
                                         uint32_t n, Tally& t) {
    return CountChunks<cellcopy::Sse2>(size, linecap, buf, n, t);
}
#endif

bool CountWith(CellScan scan, uint32_t size, uint32_t linecap, const uint8_t* buf, uint32_t n,
               Tally& t) {
    switch (scan) {
#ifdef VEXO_X86
        case CellScan::Avx2:
            return ChunksAvx2(size, linecap, buf, n, t);
        case CellScan::Sse2:
            return ChunksSse2(size, linecap, buf, n, t);
#endif
        default:
            return true;  // the tail counts it all
    }
}

}  // namespace

bool CountLines(uint16_t rawsize, const uint8_t* buf, uint16_t n, bool last, LineCount* count,
                CellScan scan, bool utf8) {
    if (n == 0) return false;
    const uint32_t size = rawsize & ~1u;
    const uint32_t linecap = size / 64 - 1;  // the parse stops with this many entries
    // The piece is cut as FillBlock cuts it.
    uint32_t len = n;
    bool endline = false;
    if (!last) {
        const void* lf = memrchr(buf, '\n', n);
        if (lf) len = static_cast<uint32_t>(static_cast<const uint8_t*>(lf) - buf) + 1;
    } else {
        endline = buf[n - 1] != '\n';
    }
    if (scan == CellScan::Best)
        scan = CellScanAvailable(CellScan::Avx2) ? CellScan::Avx2 : CellScan::Sse2;
    if (!CellScanAvailable(scan)) scan = CellScan::Word;
    Tally t{0, 0, 1, 0};
    // The first byte alone: a line end there leaves a blank cell.
    if (!CountTail(size, linecap, buf, 1, false, t)) return false;
    if (!CountWith(scan, size, linecap, buf, len, t)) return false;
    if (!CountTail(size, linecap, buf, len, endline, t)) return false;
    // Read as UTF-8 a character takes as many cells as it has bytes at most: where the count of
    // one a byte stays clear of the end of dat, the cells decide nothing, and the lines are
    // where the bytes put them.
    if (utf8 && (t.entries == 1 || 2 * t.cells + 4 >= size)) return false;
    if (t.entries > 1) {
        count->nlines = static_cast<uint16_t>(t.entries - 1);
        count->used = static_cast<uint16_t>(t.used);
    } else {  // no line end: the whole of what was taken is one line
        count->nlines = 1;
        count->used = static_cast<uint16_t>(t.j);
    }
    return true;
}
