// A search that finds nothing passes every cell of the file through here, so the character
// bytes are tested sixteen (or, where the processor has AVX2, thirty-two) bytes at a time and
// the attribute bytes masked off afterwards. Testing a second character of the pattern in the
// same step keeps frequent letters from stopping the scan at every other word.
#include "search/cell_scan.h"

#include <cstdint>

namespace {

inline bool Either(uint8_t ch, uint8_t a, uint8_t b) {
    return ch == a || ch == b;
}

const uint8_t* ScalarChar(const uint8_t* p, const uint8_t* end, uint8_t a, uint8_t b) {
    for (; p < end; p += 2) {
        if (Either(*p, a, b)) return p;
    }
    return end;
}

const uint8_t* ScalarLastChar(const uint8_t* begin, const uint8_t* end, uint8_t a, uint8_t b) {
    for (const uint8_t* p = end; p > begin;) {
        p -= 2;
        if (Either(*p, a, b)) return p;
    }
    return end;
}

const uint8_t* ScalarPair(const uint8_t* p, const uint8_t* end, uint8_t a1, uint8_t b1, uint8_t a2,
                          uint8_t b2, uint32_t off) {
    for (; p < end; p += 2) {
        if (Either(p[0], a1, b1) && Either(p[off], a2, b2)) return p;
    }
    return end;
}

const uint8_t* ScalarLastPair(const uint8_t* begin, const uint8_t* end, uint8_t a1, uint8_t b1,
                              uint8_t a2, uint8_t b2, uint32_t off) {
    for (const uint8_t* p = end; p > begin;) {
        p -= 2;
        if (Either(p[0], a1, b1) && Either(p[off], a2, b2)) return p;
    }
    return end;
}

#if VEXO_X86

// The vector loops, for one width: a Mask gives, for the W bytes at p, bit i set for a hit at
// byte i (character bytes only). Runs shorter than W bytes are the scalar loops' work.
//
// Forwards, the last W bytes overlap cells already tested, which had no hit; backwards, the
// first W bytes do. The offsets stay even because the run's length is. Always inlined, so that
// the 32-byte masks are compiled for AVX2 with the function that calls them.
// The cells of a block that was read some time ago come from memory, not from the caches: asking
// for them a little ahead keeps the loads of a walk through the file from waiting on each.
constexpr int kPrefetchAhead = 768;

// An address as a number: the cells ahead may lie past the run, where a pointer may not point.
inline void PrefetchAt(const uint8_t* p, intptr_t ahead) {
    __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<intptr_t>(p) + ahead));
}

template <int W, class Mask>
__attribute__((always_inline)) inline const uint8_t* Forward(const uint8_t* p, const uint8_t* end,
                                                             const Mask& mask) {
    for (; end - p >= W; p += W) {
        PrefetchAt(p, kPrefetchAhead);
        if (const unsigned m = mask(p)) return p + __builtin_ctz(m);
    }
    if (p < end) {
        const uint8_t* last = end - W;
        if (const unsigned m = mask(last)) return last + __builtin_ctz(m);
    }
    return end;
}

template <int W, class Mask>
__attribute__((always_inline)) inline const uint8_t* Backward(const uint8_t* begin,
                                                              const uint8_t* end,
                                                              const Mask& mask) {
    const uint8_t* q = end;
    while (q - begin >= W) {
        q -= W;
        PrefetchAt(q, -kPrefetchAhead);
        if (const unsigned m = mask(q)) return q + (31 - __builtin_clz(m));
    }
    if (q > begin) {
        if (const unsigned m = mask(begin)) return begin + (31 - __builtin_clz(m));
    }
    return end;
}

// ---- Sixteen bytes at a time ----

struct Set16 {
    __m128i a, b;
    Set16(uint8_t x, uint8_t y)
        : a(_mm_set1_epi8(static_cast<char>(x))), b(_mm_set1_epi8(static_cast<char>(y))) {}
    __m128i Hits(const uint8_t* p) const {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        return _mm_or_si128(_mm_cmpeq_epi8(v, a), _mm_cmpeq_epi8(v, b));
    }
};

inline unsigned Mask16(__m128i hits) {
    return static_cast<unsigned>(_mm_movemask_epi8(hits)) & 0x5555u;
}

struct CharMask16 {
    Set16 set;
    unsigned operator()(const uint8_t* p) const { return Mask16(set.Hits(p)); }
};

struct PairMask16 {
    Set16 first, second;
    uint32_t off;
    unsigned operator()(const uint8_t* p) const {
        return Mask16(_mm_and_si128(first.Hits(p), second.Hits(p + off)));
    }
};

// ---- Thirty-two bytes at a time ----

struct Set32 {
    __m256i a, b;
    __attribute__((target("avx2"))) Set32(uint8_t x, uint8_t y)
        : a(_mm256_set1_epi8(static_cast<char>(x))), b(_mm256_set1_epi8(static_cast<char>(y))) {}
    __attribute__((target("avx2"))) __m256i Hits(const uint8_t* p) const {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        return _mm256_or_si256(_mm256_cmpeq_epi8(v, a), _mm256_cmpeq_epi8(v, b));
    }
};

__attribute__((target("avx2"))) inline unsigned Mask32(__m256i hits) {
    return static_cast<unsigned>(_mm256_movemask_epi8(hits)) & 0x55555555u;
}

struct CharMask32 {
    Set32 set;
    __attribute__((target("avx2"))) unsigned operator()(const uint8_t* p) const {
        return Mask32(set.Hits(p));
    }
};

struct PairMask32 {
    Set32 first, second;
    uint32_t off;
    __attribute__((target("avx2"))) unsigned operator()(const uint8_t* p) const {
        return Mask32(_mm256_and_si256(first.Hits(p), second.Hits(p + off)));
    }
};

// ---- The entry points of each width ----

const uint8_t* Char16(const uint8_t* p, const uint8_t* end, uint8_t a, uint8_t b) {
    if (end - p < 16) return ScalarChar(p, end, a, b);
    return Forward<16>(p, end, CharMask16{Set16(a, b)});
}

const uint8_t* LastChar16(const uint8_t* p, const uint8_t* end, uint8_t a, uint8_t b) {
    if (end - p < 16) return ScalarLastChar(p, end, a, b);
    return Backward<16>(p, end, CharMask16{Set16(a, b)});
}

const uint8_t* Pair16(const uint8_t* p, const uint8_t* end, uint8_t a1, uint8_t b1, uint8_t a2,
                      uint8_t b2, uint32_t off) {
    if (end - p < 16) return ScalarPair(p, end, a1, b1, a2, b2, off);
    return Forward<16>(p, end, PairMask16{Set16(a1, b1), Set16(a2, b2), off});
}

const uint8_t* LastPair16(const uint8_t* p, const uint8_t* end, uint8_t a1, uint8_t b1, uint8_t a2,
                          uint8_t b2, uint32_t off) {
    if (end - p < 16) return ScalarLastPair(p, end, a1, b1, a2, b2, off);
    return Backward<16>(p, end, PairMask16{Set16(a1, b1), Set16(a2, b2), off});
}

__attribute__((target("avx2"))) const uint8_t* Char32(const uint8_t* p, const uint8_t* end,
                                                      uint8_t a, uint8_t b) {
    if (end - p < 32) return Char16(p, end, a, b);
    return Forward<32>(p, end, CharMask32{Set32(a, b)});
}

__attribute__((target("avx2"))) const uint8_t* LastChar32(const uint8_t* p, const uint8_t* end,
                                                          uint8_t a, uint8_t b) {
    if (end - p < 32) return LastChar16(p, end, a, b);
    return Backward<32>(p, end, CharMask32{Set32(a, b)});
}

__attribute__((target("avx2"))) const uint8_t* Pair32(const uint8_t* p, const uint8_t* end,
                                                      uint8_t a1, uint8_t b1, uint8_t a2,
                                                      uint8_t b2, uint32_t off) {
    if (end - p < 32) return Pair16(p, end, a1, b1, a2, b2, off);
    return Forward<32>(p, end, PairMask32{Set32(a1, b1), Set32(a2, b2), off});
}

__attribute__((target("avx2"))) const uint8_t* LastPair32(const uint8_t* p, const uint8_t* end,
                                                          uint8_t a1, uint8_t b1, uint8_t a2,
                                                          uint8_t b2, uint32_t off) {
    if (end - p < 32) return LastPair16(p, end, a1, b1, a2, b2, off);
    return Backward<32>(p, end, PairMask32{Set32(a1, b1), Set32(a2, b2), off});
}

// The 32-byte scans for Avx2 and Best where the processor has them, the 16-byte ones for the
// rest.
inline bool Wide(CellScan scan) {
    return (scan == CellScan::Best || scan == CellScan::Avx2) && HasAvx2();
}

#endif

}  // namespace

const uint8_t* FindCellChar(const uint8_t* cells, const uint8_t* end, uint8_t a, uint8_t b,
                            CellScan scan) {
#if VEXO_X86
    return Wide(scan) ? Char32(cells, end, a, b) : Char16(cells, end, a, b);
#else
    (void)scan;
    return ScalarChar(cells, end, a, b);
#endif
}

const uint8_t* FindLastCellChar(const uint8_t* cells, const uint8_t* end, uint8_t a, uint8_t b,
                                CellScan scan) {
#if VEXO_X86
    return Wide(scan) ? LastChar32(cells, end, a, b) : LastChar16(cells, end, a, b);
#else
    (void)scan;
    return ScalarLastChar(cells, end, a, b);
#endif
}

const uint8_t* FindCellPair(const uint8_t* cells, const uint8_t* end, uint8_t a1, uint8_t b1,
                            uint8_t a2, uint8_t b2, CellScan scan) {
    return FindCellPairApart(cells, end, a1, b1, a2, b2, 1, scan);
}

const uint8_t* FindCellPairApart(const uint8_t* cells, const uint8_t* end, uint8_t a1, uint8_t b1,
                                 uint8_t a2, uint8_t b2, uint32_t apart, CellScan scan) {
    const uint32_t off = 2 * apart;
#if VEXO_X86
    return Wide(scan) ? Pair32(cells, end, a1, b1, a2, b2, off)
                      : Pair16(cells, end, a1, b1, a2, b2, off);
#else
    (void)scan;
    return ScalarPair(cells, end, a1, b1, a2, b2, off);
#endif
}

const uint8_t* FindLastCellPairApart(const uint8_t* cells, const uint8_t* end, uint8_t a1,
                                     uint8_t b1, uint8_t a2, uint8_t b2, uint32_t apart,
                                     CellScan scan) {
    const uint32_t off = 2 * apart;
#if VEXO_X86
    return Wide(scan) ? LastPair32(cells, end, a1, b1, a2, b2, off)
                      : LastPair16(cells, end, a1, b1, a2, b2, off);
#else
    (void)scan;
    return ScalarLastPair(cells, end, a1, b1, a2, b2, off);
#endif
}
