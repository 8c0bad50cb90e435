// The ways the block parse turns bytes into cells, one set per kind of instruction: word at a
// time (any processor), SSE2 and AVX2. Each set has the same members, so that the parse is
// written once over them (cell_parser.cpp) and compiled once per set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "filemem/line_ref.h"
#include "filemem/parse/byte_rules.h"
#include "filemem/parse/cpu_features.h"

namespace cellcopy {

constexpr uint16_t kOrdinaryAttr = uint16_t{TEXT_ATTR} << 8;
constexpr uint16_t kNulCell = uint16_t{kByteRules[0].attr} << 8 | kByteRules[0].glyph;

// What one chunk of 64 bytes holds, a bit per byte: the bytes below 0x20, the line feeds and
// carriage returns among them (the bytes that take no cell), the line feeds alone, the tabs,
// and the bytes from 0x80 up (those of UTF-8 characters beyond ASCII).
struct ChunkMasks {
    uint64_t special, removed, linefeeds, tabs, high;
};

// What the code loop needs of a chunk, and no more: its tabs, line feeds and carriage returns,
// the tabs and line feeds alone, and whether it holds any other byte that ends a run (below
// 0x20, or from 0x80 up when kHigh is set).
struct CodeMasks {
    uint64_t special, linefeeds, tabs;
    bool other;
};

// ---- Runs: each copy returns the cells written, stopping before the first byte that ends the
// run (below 0x20, or from 0x80 up when kHigh is set: UTF-8 beyond ASCII) or at limit. Cells
// past the returned count may have been written too; the caller overwrites them or leaves them
// beyond the parse.

// Word at a time: a byte below 0x20 is one whose top three bits are clear.
constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighs = 0x8080808080808080ull;

inline uint64_t ZeroBytes(uint64_t x) {
    return (x - kOnes) & ~x & kHighs;
}

template <bool kHigh>
inline uint32_t CopyOrdinaryWord(const uint8_t* src, uint32_t limit, uint8_t* dst) {
    uint32_t k = 0;
    while (k + 8 <= limit) {
        uint64_t x;
        std::memcpy(&x, src + k, 8);
        uint64_t special = ZeroBytes(x & kOnes * SPECIAL_TOP_BITS) | (kHigh ? x & kHighs : 0);
        for (int b = 0; b < 8; ++b) PutCell(dst + 2 * (k + b), src[k + b], TEXT_ATTR);
        if (special) return k + static_cast<uint32_t>(__builtin_ctzll(special)) / 8;
        k += 8;
    }
    while (k < limit && src[k] >= FIRST_ORDINARY && !(kHigh && src[k] >= 0x80)) {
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
        for (int b = 0; b < 8; ++b) PutCell(dst + 2 * (k + b), NUL_GLYPH, CTRL_ATTR);
        if (x) return k + static_cast<uint32_t>(__builtin_ctzll(x)) / 8;
        k += 8;
    }
    while (k < limit && src[k] == 0) {
        PutCell(dst + 2 * k, NUL_GLYPH, CTRL_ATTR);
        ++k;
    }
    return k;
}

// Trailing zeros, 64 for none; the n low bits, all for 64.
inline uint32_t TrailingZerosOf(uint64_t x) {
    return x ? static_cast<uint32_t>(__builtin_ctzll(x)) : 64u;
}
inline uint64_t LowBitsOf(uint32_t n) {
    return n >= 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
}

struct Word {
    static constexpr bool kChunks = false;  // no chunk loop
    static constexpr bool kCompress = false;
    static uint32_t Tz(uint64_t x) { return TrailingZerosOf(x); }
    static uint64_t Low(uint32_t n) { return LowBitsOf(n); }
    template <bool kHigh>
    static uint32_t Ordinary(const uint8_t* s, uint32_t l, uint8_t* d) {
        return CopyOrdinaryWord<kHigh>(s, l, d);
    }
    static uint32_t Nul(const uint8_t* s, uint32_t l, uint8_t* d) { return CopyNulWord(s, l, d); }
    static ChunkMasks Masks(const uint8_t*) { return {}; }
    static uint64_t Leads(const uint8_t*) { return 0; }
    static void Expand32(const uint8_t*, uint8_t*) {}
    static uint32_t Compress(const uint8_t*, uint64_t, uint8_t*) { return 0; }
};

#ifdef VEXO_X86

template <bool kHigh>
inline uint32_t CopyOrdinarySse2(const uint8_t* src, uint32_t limit, uint8_t* dst) {
    const __m128i attr = _mm_set1_epi8(static_cast<char>(TEXT_ATTR));
    const __m128i top3 = _mm_set1_epi8(static_cast<char>(SPECIAL_TOP_BITS));
    const __m128i zero = _mm_setzero_si128();
    uint32_t k = 0;
    while (k + 16 <= limit) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k));
        unsigned mask =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(v, top3), zero)));
        if (kHigh) mask |= static_cast<unsigned>(_mm_movemask_epi8(v));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * k), _mm_unpacklo_epi8(v, attr));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * k + 16), _mm_unpackhi_epi8(v, attr));
        if (mask) return k + static_cast<uint32_t>(__builtin_ctz(mask));
        k += 16;
    }
    return k + CopyOrdinaryWord<kHigh>(src + k, limit - k, dst + 2 * k);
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

struct Sse2 {
    static constexpr bool kChunks = true;
    static constexpr bool kCompress = false;  // packing needs a byte shuffle (SSSE3)
    static uint32_t Tz(uint64_t x) { return TrailingZerosOf(x); }
    static uint64_t Low(uint32_t n) { return LowBitsOf(n); }
    template <bool kHigh>
    static uint32_t Ordinary(const uint8_t* s, uint32_t l, uint8_t* d) {
        return CopyOrdinarySse2<kHigh>(s, l, d);
    }
    static uint32_t Nul(const uint8_t* s, uint32_t l, uint8_t* d) { return CopyNulSse2(s, l, d); }
    static ChunkMasks Masks(const uint8_t* src) {
        const __m128i top3 = _mm_set1_epi8(static_cast<char>(SPECIAL_TOP_BITS));
        const __m128i zero = _mm_setzero_si128();
        const __m128i lf = _mm_set1_epi8(BYTE_LINE_FEED);
        const __m128i cr = _mm_set1_epi8(BYTE_RETURN);
        const __m128i tab = _mm_set1_epi8(BYTE_TAB);
        ChunkMasks m{};
        for (int q = 0; q < 4; ++q) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 16 * q));
            const __m128i isl = _mm_cmpeq_epi8(v, lf);
            const auto bits = [q](__m128i x) {
                return uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(x))} << (16 * q);
            };
            m.special |= bits(_mm_cmpeq_epi8(_mm_and_si128(v, top3), zero));
            m.removed |= bits(_mm_or_si128(isl, _mm_cmpeq_epi8(v, cr)));
            m.linefeeds |= bits(isl);
            m.tabs |= bits(_mm_cmpeq_epi8(v, tab));
            m.high |= bits(v);
        }
        return m;
    }
    template <bool kHigh>
    static CodeMasks Code(const uint8_t* src) {
        const ChunkMasks m = Masks(src);
        return CodeMasks{m.special, m.linefeeds, m.tabs,
                         ((m.special & ~(m.removed | m.tabs)) | (kHigh ? m.high : 0)) != 0};
    }
    // The bytes from 0xC0 up: those that begin UTF-8 characters beyond ASCII (or no character).
    static uint64_t Leads(const uint8_t* src) {
        const __m128i below = _mm_set1_epi8(static_cast<char>(0xBF));
        uint64_t m = 0;
        for (int q = 0; q < 4; ++q) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 16 * q));
            // As signed bytes, 0xC0 to 0xFF are -64 to -1: above 0xBF and below zero.
            const __m128i lead = _mm_and_si128(_mm_cmpgt_epi8(v, below), v);
            m |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(lead))} << (16 * q);
        }
        return m;
    }
    static void Expand32(const uint8_t* src, uint8_t* dst) {
        const __m128i attr = _mm_set1_epi8(static_cast<char>(TEXT_ATTR));
        for (int q = 0; q < 2; ++q) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 16 * q));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 32 * q), _mm_unpacklo_epi8(v, attr));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 32 * q + 16),
                             _mm_unpackhi_epi8(v, attr));
        }
    }
    static uint32_t Compress(const uint8_t*, uint64_t, uint8_t*) { return 0; }
};

// ---- AVX2

template <bool kHigh>
__attribute__((target("avx2"))) inline uint32_t CopyOrdinaryAvx2(const uint8_t* src, uint32_t limit,
                                                                 uint8_t* dst) {
    const __m256i attr = _mm256_set1_epi16(static_cast<short>(kOrdinaryAttr));
    const __m256i top3 = _mm256_set1_epi8(static_cast<char>(SPECIAL_TOP_BITS));
    const __m256i zero = _mm256_setzero_si256();
    uint32_t k = 0;
    while (k + 32 <= limit) {
        __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + k));
        unsigned mask = static_cast<unsigned>(
            _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_and_si256(v, top3), zero)));
        if (kHigh) mask |= static_cast<unsigned>(_mm256_movemask_epi8(v));
        __m256i lo = _mm256_or_si256(_mm256_cvtepu8_epi16(_mm256_castsi256_si128(v)), attr);
        __m256i hi = _mm256_or_si256(_mm256_cvtepu8_epi16(_mm256_extracti128_si256(v, 1)), attr);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 2 * k), lo);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 2 * k + 32), hi);
        if (mask) return k + static_cast<uint32_t>(__builtin_ctz(mask));
        k += 32;
    }
    return k + CopyOrdinarySse2<kHigh>(src + k, limit - k, dst + 2 * k);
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

// For each pattern of removed bytes among 8, the shuffle that packs the kept ones into cells:
// character bytes from the kept positions in order, attribute bytes zero (the attribute is
// ORed in after). Cells past the kept ones come out as zero characters.
struct CompressTable {
    alignas(16) uint8_t shuffle[256][16];
};
constexpr CompressTable MakeCompressTable() {
    CompressTable t{};
    for (int m = 0; m < 256; ++m) {
        int c = 0;
        for (int k = 0; k < 8; ++k)
            if (!(m >> k & 1)) t.shuffle[m][2 * c++] = static_cast<uint8_t>(k);
        for (; c < 8; ++c) t.shuffle[m][2 * c] = 0x80;
        for (int k = 0; k < 8; ++k) t.shuffle[m][2 * k + 1] = 0x80;
    }
    return t;
}
inline constexpr CompressTable kCompressTable = MakeCompressTable();

// The top bits of the bytes of two vectors, 64 in all.
__attribute__((target("avx2"))) inline uint64_t Bits64(__m256i lo, __m256i hi) {
    return uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(lo))} |
           uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(hi))} << 32;
}

struct Avx2 {
    static constexpr bool kChunks = true;
    static constexpr bool kCompress = true;
    // Without a branch: the instructions define both ends.
    __attribute__((target("bmi"))) static uint32_t Tz(uint64_t x) {
        return static_cast<uint32_t>(_tzcnt_u64(x));
    }
    __attribute__((target("bmi2"))) static uint64_t Low(uint32_t n) {
        return _bzhi_u64(~uint64_t{0}, n);
    }
    template <bool kHigh>
    __attribute__((target("avx2"))) static uint32_t Ordinary(const uint8_t* s, uint32_t l,
                                                             uint8_t* d) {
        return CopyOrdinaryAvx2<kHigh>(s, l, d);
    }
    __attribute__((target("avx2"))) static uint32_t Nul(const uint8_t* s, uint32_t l, uint8_t* d) {
        return CopyNulAvx2(s, l, d);
    }
    __attribute__((target("avx2"))) static ChunkMasks Masks(const uint8_t* src) {
        const __m256i top3 = _mm256_set1_epi8(static_cast<char>(SPECIAL_TOP_BITS));
        const __m256i zero = _mm256_setzero_si256();
        const __m256i lf = _mm256_set1_epi8(BYTE_LINE_FEED);
        const __m256i cr = _mm256_set1_epi8(BYTE_RETURN);
        const __m256i tab = _mm256_set1_epi8(BYTE_TAB);
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 32));
        const __m256i alf = _mm256_cmpeq_epi8(a, lf), blf = _mm256_cmpeq_epi8(b, lf);
        return ChunkMasks{Bits64(_mm256_cmpeq_epi8(_mm256_and_si256(a, top3), zero),
                                 _mm256_cmpeq_epi8(_mm256_and_si256(b, top3), zero)),
                          Bits64(_mm256_or_si256(alf, _mm256_cmpeq_epi8(a, cr)),
                                 _mm256_or_si256(blf, _mm256_cmpeq_epi8(b, cr))),
                          Bits64(alf, blf),
                          Bits64(_mm256_cmpeq_epi8(a, tab), _mm256_cmpeq_epi8(b, tab)),
                          Bits64(a, b)};
    }
    // The other bytes are told in the vectors, so that only three masks leave them.
    template <bool kHigh>
    __attribute__((target("avx2"))) static CodeMasks Code(const uint8_t* src) {
        const __m256i top3 = _mm256_set1_epi8(static_cast<char>(SPECIAL_TOP_BITS));
        const __m256i zero = _mm256_setzero_si256();
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 32));
        const __m256i alf = _mm256_cmpeq_epi8(a, _mm256_set1_epi8(BYTE_LINE_FEED));
        const __m256i blf = _mm256_cmpeq_epi8(b, _mm256_set1_epi8(BYTE_LINE_FEED));
        const __m256i atab = _mm256_cmpeq_epi8(a, _mm256_set1_epi8(BYTE_TAB));
        const __m256i btab = _mm256_cmpeq_epi8(b, _mm256_set1_epi8(BYTE_TAB));
        const __m256i acommon = _mm256_or_si256(
            _mm256_or_si256(alf, atab), _mm256_cmpeq_epi8(a, _mm256_set1_epi8(BYTE_RETURN)));
        const __m256i bcommon = _mm256_or_si256(
            _mm256_or_si256(blf, btab), _mm256_cmpeq_epi8(b, _mm256_set1_epi8(BYTE_RETURN)));
        __m256i other = _mm256_or_si256(
            _mm256_andnot_si256(acommon, _mm256_cmpeq_epi8(_mm256_and_si256(a, top3), zero)),
            _mm256_andnot_si256(bcommon, _mm256_cmpeq_epi8(_mm256_and_si256(b, top3), zero)));
        if (kHigh) other = _mm256_or_si256(other, _mm256_or_si256(a, b));
        return CodeMasks{Bits64(acommon, bcommon), Bits64(alf, blf), Bits64(atab, btab),
                         _mm256_movemask_epi8(other) != 0};
    }
    // The bytes from 0xC0 up: those that begin UTF-8 characters beyond ASCII (or no character).
    __attribute__((target("avx2"))) static uint64_t Leads(const uint8_t* src) {
        const __m256i below = _mm256_set1_epi8(static_cast<char>(0xBF));
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 32));
        // As signed bytes, 0xC0 to 0xFF are -64 to -1: above 0xBF and below zero.
        return Bits64(_mm256_and_si256(_mm256_cmpgt_epi8(a, below), a),
                      _mm256_and_si256(_mm256_cmpgt_epi8(b, below), b));
    }
    __attribute__((target("avx2"))) static void Expand32(const uint8_t* src, uint8_t* dst) {
        const __m256i attr = _mm256_set1_epi16(static_cast<short>(kOrdinaryAttr));
        const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
        const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 16));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst),
                            _mm256_or_si256(_mm256_cvtepu8_epi16(lo), attr));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 32),
                            _mm256_or_si256(_mm256_cvtepu8_epi16(hi), attr));
    }
    // The cells of 64 bytes without the removed ones, packed from dst; returns their bytes.
    // Writes up to 128 bytes from dst whatever it returns.
    __attribute__((target("avx2"))) static uint32_t Compress(const uint8_t* src, uint64_t removed,
                                                             uint8_t* dst) {
        const __m128i attr = _mm_set1_epi16(static_cast<short>(kOrdinaryAttr));
        const __m128i upper = _mm_set1_epi8(8);  // the second 8 bytes of a 16-byte load
        uint32_t out = 0;
        for (int q = 0; q < 4; ++q) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 16 * q));
            const auto lo = static_cast<uint32_t>(removed >> (16 * q) & 0xFF);
            const auto hi = static_cast<uint32_t>(removed >> (16 * q + 8) & 0xFF);
            const __m128i slo =
                _mm_load_si128(reinterpret_cast<const __m128i*>(kCompressTable.shuffle[lo]));
            const __m128i shi = _mm_add_epi8(
                _mm_load_si128(reinterpret_cast<const __m128i*>(kCompressTable.shuffle[hi])),
                upper);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + out),
                             _mm_or_si128(_mm_shuffle_epi8(v, slo), attr));
            out += 2 * (8 - static_cast<uint32_t>(__builtin_popcount(lo)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + out),
                             _mm_or_si128(_mm_shuffle_epi8(v, shi), attr));
            out += 2 * (8 - static_cast<uint32_t>(__builtin_popcount(hi)));
        }
        return out;
    }
};

#endif  // VEXO_X86

}  // namespace cellcopy
