#include "filemem/cell_parser.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VEXO_X86 1
#endif

namespace {

constexpr uint8_t kTabMarker = 0x1A;
constexpr uint8_t kNulGlyph = 0x40;
constexpr uint16_t kOrdinaryAttr = uint16_t{TEXT_ATTR} << 8;
constexpr uint16_t kNulCell = uint16_t{CTRL_ATTR} << 8 | kNulGlyph;

// A tab's marker and the seven blanks that may follow it, stored at once and advanced over
// by as many cells as the tab takes.
constexpr uint8_t kTabCells[16] = {kTabMarker, CTRL_ATTR, ' ', TEXT_ATTR, ' ', TEXT_ATTR,
                                   ' ',        TEXT_ATTR, ' ', TEXT_ATTR, ' ', TEXT_ATTR,
                                   ' ',        TEXT_ATTR, ' ', TEXT_ATTR};

inline void PutCell(uint8_t* at, uint8_t ch, uint8_t attr) {
    at[0] = ch;
    at[1] = attr;
}

// ---- Copying runs: each returns the cells written, stopping before the first byte that ends
// the run or at limit. Cells past the returned count may have been written too; the caller
// overwrites them or leaves them beyond the parse.

// Word at a time: a byte below 0x20 is one whose top three bits are clear.
constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighs = 0x8080808080808080ull;

inline uint64_t ZeroBytes(uint64_t x) {
    return (x - kOnes) & ~x & kHighs;
}

inline uint32_t CopyOrdinaryWord(const uint8_t* src, uint32_t limit, uint8_t* dst) {
    uint32_t k = 0;
    while (k + 8 <= limit) {
        uint64_t x;
        std::memcpy(&x, src + k, 8);
        uint64_t special = ZeroBytes(x & 0xE0E0E0E0E0E0E0E0ull);
        for (int b = 0; b < 8; ++b) PutCell(dst + 2 * (k + b), src[k + b], TEXT_ATTR);
        if (special) return k + static_cast<uint32_t>(__builtin_ctzll(special)) / 8;
        k += 8;
    }
    while (k < limit && src[k] >= 0x20) {
        PutCell(dst + 2 * k, src[k], TEXT_ATTR);
        ++k;
    }
    return k;
}

inline uint32_t CopyNulWord(const uint8_t* src, uint32_t limit, uint8_t* dst) {
    uint32_t k = 0;
    while (k + 8 <= limit) {
        uint64_t x;
        std::memcpy(&x, src + k, 8);
        for (int b = 0; b < 8; ++b) PutCell(dst + 2 * (k + b), kNulGlyph, CTRL_ATTR);
        if (x) return k + static_cast<uint32_t>(__builtin_ctzll(x)) / 8;
        k += 8;
    }
    while (k < limit && src[k] == 0) {
        PutCell(dst + 2 * k, kNulGlyph, CTRL_ATTR);
        ++k;
    }
    return k;
}

#ifdef VEXO_X86

inline uint32_t CopyOrdinarySse2(const uint8_t* src, uint32_t limit, uint8_t* dst) {
    const __m128i attr = _mm_set1_epi8(static_cast<char>(TEXT_ATTR));
    const __m128i top3 = _mm_set1_epi8(static_cast<char>(0xE0));
    const __m128i zero = _mm_setzero_si128();
    uint32_t k = 0;
    while (k + 16 <= limit) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k));
        unsigned mask =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(v, top3), zero)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * k), _mm_unpacklo_epi8(v, attr));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * k + 16), _mm_unpackhi_epi8(v, attr));
        if (mask) return k + static_cast<uint32_t>(__builtin_ctz(mask));
        k += 16;
    }
    return k + CopyOrdinaryWord(src + k, limit - k, dst + 2 * k);
}

inline uint32_t CopyNulSse2(const uint8_t* src, uint32_t limit, uint8_t* dst) {
    const __m128i cells = _mm_set1_epi16(static_cast<short>(kNulCell));
    const __m128i zero = _mm_setzero_si128();
    uint32_t k = 0;
    while (k + 16 <= limit) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k));
        unsigned nonzero =
            ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero))) & 0xFFFFu;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * k), cells);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * k + 16), cells);
        if (nonzero) return k + static_cast<uint32_t>(__builtin_ctz(nonzero));
        k += 16;
    }
    return k + CopyNulWord(src + k, limit - k, dst + 2 * k);
}

__attribute__((target("avx2"))) inline uint32_t CopyOrdinaryAvx2(const uint8_t* src, uint32_t limit,
                                                                 uint8_t* dst) {
    const __m256i attr = _mm256_set1_epi16(static_cast<short>(kOrdinaryAttr));
    const __m256i top3 = _mm256_set1_epi8(static_cast<char>(0xE0));
    const __m256i zero = _mm256_setzero_si256();
    uint32_t k = 0;
    while (k + 32 <= limit) {
        __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + k));
        unsigned mask = static_cast<unsigned>(
            _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_and_si256(v, top3), zero)));
        __m256i lo = _mm256_or_si256(_mm256_cvtepu8_epi16(_mm256_castsi256_si128(v)), attr);
        __m256i hi = _mm256_or_si256(_mm256_cvtepu8_epi16(_mm256_extracti128_si256(v, 1)), attr);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 2 * k), lo);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 2 * k + 32), hi);
        if (mask) return k + static_cast<uint32_t>(__builtin_ctz(mask));
        k += 32;
    }
    return k + CopyOrdinarySse2(src + k, limit - k, dst + 2 * k);
}

__attribute__((target("avx2"))) inline uint32_t CopyNulAvx2(const uint8_t* src, uint32_t limit,
                                                            uint8_t* dst) {
    const __m256i cells = _mm256_set1_epi16(static_cast<short>(kNulCell));
    const __m256i zero = _mm256_setzero_si256();
    uint32_t k = 0;
    while (k + 32 <= limit) {
        __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + k));
        unsigned nonzero = ~static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, zero)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 2 * k), cells);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 2 * k + 32), cells);
        if (nonzero) return k + static_cast<uint32_t>(__builtin_ctz(nonzero));
        k += 32;
    }
    return k + CopyNulSse2(src + k, limit - k, dst + 2 * k);
}

#endif  // VEXO_X86

struct WordCopy {
    static uint32_t Ordinary(const uint8_t* s, uint32_t l, uint8_t* d) {
        return CopyOrdinaryWord(s, l, d);
    }
    static uint32_t Nul(const uint8_t* s, uint32_t l, uint8_t* d) { return CopyNulWord(s, l, d); }
};
#ifdef VEXO_X86
struct Sse2Copy {
    static uint32_t Ordinary(const uint8_t* s, uint32_t l, uint8_t* d) {
        return CopyOrdinarySse2(s, l, d);
    }
    static uint32_t Nul(const uint8_t* s, uint32_t l, uint8_t* d) { return CopyNulSse2(s, l, d); }
};
struct Avx2Copy {
    static uint32_t Ordinary(const uint8_t* s, uint32_t l, uint8_t* d) {
        return CopyOrdinaryAvx2(s, l, d);
    }
    static uint32_t Nul(const uint8_t* s, uint32_t l, uint8_t* d) { return CopyNulAvx2(s, l, d); }
};
#endif

// The loop itself, once per kind of copy. The counters live in registers; the tables are
// written as lines end. Each entry point below flattens it together with its copies, so that
// the AVX2 one is compiled for AVX2 throughout.
template <class Copy>
inline void ParseLoop(TBlock* b, const uint8_t* buf, uint32_t n, bool endline) {
    uint8_t* const dat = b->dat;
    uint16_t* const fofs = b->fofs;
    uint16_t* const zlen = b->zlen;
    const uint32_t size = b->size;
    const uint32_t linecap = b->maxlines - 1u;
    uint32_t i = 0, j = 0, col = 0, nl = 1, used = 0;

    // A line start at offset at, the previous line ending there. Every caller's offset lies
    // within dat, and the loop's bound on nl keeps the tables from overflowing.
    auto lineStart = [&](uint32_t at) {
        fofs[nl] = static_cast<uint16_t>(at);
        zlen[nl - 1] = static_cast<uint16_t>(at - fofs[nl - 1]);
        ++nl;
    };

    while (j < n && i < size && nl < linecap) {
        uint32_t room = (size - i) / 2;
        uint32_t limit = n - j < room ? n - j : room;
        uint32_t k = Copy::Ordinary(buf + j, limit, dat + i);
        i += 2 * k;
        j += k;
        col += k;
        if (k == limit) continue;  // the piece or dat ends here; the loop test decides
        const uint8_t c = buf[j];
        switch (c) {
            case 0x0A:
                used = j + 1;
                lineStart(i);
                col = 0;
                if (i == 0) {  // a blank, so that the new line does not start at offset 0
                    PutCell(dat, ' ', TEXT_ATTR);
                    i = 2;
                    col = 1;
                }
                ++j;
                break;
            case 0x0D:
                if (i == 0) {
                    PutCell(dat, ' ', TEXT_ATTR);
                    i = 2;
                    col = 1;
                }
                ++j;
                break;
            case 0x0C:
                // The form feed needs its own cell and a line start after it inside dat;
                // without that room it waits for the next block, as a line end would.
                if (i + 4 > size) goto full;
                used = j + 1;
                lineStart(i);
                PutCell(dat + i, 0x0C, CTRL_ATTR);
                i += 2;
                lineStart(i);
                col = 0;
                ++j;
                break;
            case 0x09: {
                uint32_t cells = 8 - (col & 7);
                const uint32_t avail = (size - i) / 2;  // dat may fill before the tab stop
                if (cells > avail) cells = avail;
                if (i + sizeof kTabCells <= size) {
                    std::memcpy(dat + i, kTabCells, sizeof kTabCells);
                } else {
                    for (uint32_t t = 0; t < cells; ++t)
                        PutCell(dat + i + 2 * t, t ? ' ' : kTabMarker, t ? TEXT_ATTR : CTRL_ATTR);
                }
                i += 2 * cells;
                col += cells;
                ++j;
                break;
            }
            case 0x00: {
                uint32_t z = Copy::Nul(buf + j, limit - k, dat + i);
                i += 2 * z;
                j += z;
                col += z;
                break;
            }
            default:
                PutCell(dat + i, c, CTRL_ATTR);
                i += 2;
                col += 1;
                ++j;
                break;
        }
    }
    if (endline && j == n && i < size && nl < linecap) {
        used = n;
        lineStart(i);
    }
full:
    if (nl > 1) {
        --nl;  // the start of a line this piece did not complete
    } else {
        zlen[0] = static_cast<uint16_t>(i);
        used = j;
    }
    std::memset(dat + i, TEXT_ATTR, size - i);
    b->nlines = static_cast<uint16_t>(nl);
    b->used = static_cast<uint16_t>(used);
}

__attribute__((flatten)) void ParseWord(TBlock* b, const uint8_t* buf, uint32_t n, bool endline) {
    ParseLoop<WordCopy>(b, buf, n, endline);
}
#ifdef VEXO_X86
__attribute__((flatten)) void ParseSse2(TBlock* b, const uint8_t* buf, uint32_t n, bool endline) {
    ParseLoop<Sse2Copy>(b, buf, n, endline);
}
__attribute__((target("avx2"), flatten)) void ParseAvx2(TBlock* b, const uint8_t* buf, uint32_t n,
                                                        bool endline) {
    ParseLoop<Avx2Copy>(b, buf, n, endline);
}
#endif

bool HasAvx2() {
#ifdef VEXO_X86
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}

}  // namespace

bool CellScanAvailable(CellScan scan) {
    switch (scan) {
        case CellScan::Best:
        case CellScan::Word:
            return true;
        case CellScan::Sse2:
#ifdef VEXO_X86
            return true;
#else
            return false;
#endif
        case CellScan::Avx2:
            return HasAvx2();
    }
    return false;
}

void ParseCells(TBlock* b, const uint8_t* buf, uint32_t n, bool endline, CellScan scan) {
#ifdef VEXO_X86
    if (scan == CellScan::Best) scan = HasAvx2() ? CellScan::Avx2 : CellScan::Sse2;
    if (scan == CellScan::Avx2 && HasAvx2()) return ParseAvx2(b, buf, n, endline);
    if (scan != CellScan::Word) return ParseSse2(b, buf, n, endline);
#else
    (void)scan;
#endif
    ParseWord(b, buf, n, endline);
}
