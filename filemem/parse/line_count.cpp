#include "filemem/parse/line_count.h"

#include <algorithm>
#include <cstring>

#include "filemem/parse/byte_rules.h"
#include "filemem/parse/cell_copy.h"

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
        const ByteRule r = kByteRules[t.j < n ? buf[t.j] : BYTE_LINE_FEED];
        if (r.kind == ByteClass::Tab) return false;
        if (r.kind == ByteClass::FormFeed && size - 2 * t.cells < 4) break;  // no room for it
        if (r.entries) t.used = std::min(t.j + 1, n);
        t.entries += r.entries;
        t.cells += r.cells;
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

// The line feeds and carriage returns of buf[0, n), and whether any other byte below 0x20 is
// there: most prose has nothing else, and then its lines are counted at once.
struct LineEnds {
    uint32_t linefeeds, returns;
    bool others;
};

LineEnds LineEndsByte(const uint8_t* buf, uint32_t p, uint32_t n, LineEnds e) {
    for (; p < n; ++p) {
        const ByteClass kind = kByteRules[buf[p]].kind;
        e.linefeeds += kind == ByteClass::LineFeed;
        e.returns += kind == ByteClass::Return;
        e.others |=
            kind != ByteClass::Ordinary && kind != ByteClass::LineFeed && kind != ByteClass::Return;
    }
    return e;
}

#ifdef VEXO_X86
// The vector loops count in bytes, summed every 255 steps before they can wrap.
__attribute__((target("avx2"))) LineEnds LineEndsAvx2(const uint8_t* buf, uint32_t n) {
    const __m256i lf = _mm256_set1_epi8(BYTE_LINE_FEED), cr = _mm256_set1_epi8(BYTE_RETURN);
    const __m256i top = _mm256_set1_epi8(FIRST_ORDINARY - 1), zero = _mm256_setzero_si256();
    __m256i others = zero, sums = zero;
    uint32_t p = 0;
    while (p + 32 <= n) {
        __m256i lfs = zero, crs = zero;
        for (int k = 0; k < 255 && p + 32 <= n; ++k, p += 32) {
            const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(buf + p));
            const __m256i islf = _mm256_cmpeq_epi8(x, lf), iscr = _mm256_cmpeq_epi8(x, cr);
            lfs = _mm256_sub_epi8(lfs, islf);
            crs = _mm256_sub_epi8(crs, iscr);
            const __m256i low = _mm256_cmpeq_epi8(_mm256_max_epu8(x, top), top);
            others = _mm256_or_si256(others, _mm256_andnot_si256(_mm256_or_si256(islf, iscr), low));
        }
        // Line feeds in the even 64-bit lanes, carriage returns in the odd ones.
        sums = _mm256_add_epi64(sums, _mm256_sad_epu8(lfs, zero));
        sums = _mm256_add_epi64(sums, _mm256_slli_epi64(_mm256_sad_epu8(crs, zero), 32));
    }
    alignas(32) uint64_t lanes[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), sums);
    const uint64_t both = lanes[0] + lanes[1] + lanes[2] + lanes[3];
    const LineEnds e{static_cast<uint32_t>(both), static_cast<uint32_t>(both >> 32),
                     _mm256_movemask_epi8(others) != 0};
    return LineEndsByte(buf, p, n, e);
}

LineEnds LineEndsSse2(const uint8_t* buf, uint32_t n) {
    const __m128i lf = _mm_set1_epi8(BYTE_LINE_FEED), cr = _mm_set1_epi8(BYTE_RETURN);
    const __m128i top = _mm_set1_epi8(FIRST_ORDINARY - 1), zero = _mm_setzero_si128();
    __m128i others = zero, sums = zero;
    uint32_t p = 0;
    while (p + 16 <= n) {
        __m128i lfs = zero, crs = zero;
        for (int k = 0; k < 255 && p + 16 <= n; ++k, p += 16) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + p));
            const __m128i islf = _mm_cmpeq_epi8(x, lf), iscr = _mm_cmpeq_epi8(x, cr);
            lfs = _mm_sub_epi8(lfs, islf);
            crs = _mm_sub_epi8(crs, iscr);
            const __m128i low = _mm_cmpeq_epi8(_mm_max_epu8(x, top), top);
            others = _mm_or_si128(others, _mm_andnot_si128(_mm_or_si128(islf, iscr), low));
        }
        sums = _mm_add_epi64(sums, _mm_sad_epu8(lfs, zero));
        sums = _mm_add_epi64(sums, _mm_slli_epi64(_mm_sad_epu8(crs, zero), 32));
    }
    alignas(16) uint64_t lanes[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), sums);
    const uint64_t both = lanes[0] + lanes[1];
    const LineEnds e{static_cast<uint32_t>(both), static_cast<uint32_t>(both >> 32),
                     _mm_movemask_epi8(others) != 0};
    return LineEndsByte(buf, p, n, e);
}
#endif

// False for the scan a word at a time: it has no loop of its own for this.
bool LineEndsWith(CellScan scan, const uint8_t* buf, uint32_t n, LineEnds* e) {
    switch (scan) {
#ifdef VEXO_X86
        case CellScan::Avx2:
            *e = LineEndsAvx2(buf, n);
            return true;
        case CellScan::Sse2:
            *e = LineEndsSse2(buf, n);
            return true;
#endif
        default:
            return false;
    }
}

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
    scan = CellScanFor(scan);
    // Prose: when its only bytes below 0x20 are line ends, and neither the table nor the cells
    // come near their ends (a cell for every other byte, as many as a UTF-8 character can take,
    // and one to spare), nothing stops the parse early, and each line feed ends a line.
    LineEnds ends{};
    if (LineEndsWith(scan, buf, len, &ends) && !ends.others) {
        const uint32_t entries = 1 + ends.linefeeds + (endline ? 1 : 0);
        const uint32_t cells = len - ends.linefeeds - ends.returns + 1;
        if (entries > 1 && entries + 1 < linecap && 2 * cells + 4 < size) {
            count->nlines = static_cast<uint16_t>(entries - 1);
            count->used = static_cast<uint16_t>(len);
            return true;
        }
    }
    Tally t{0, 0, 1, 0};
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
