// A search that finds nothing passes every cell of the file through here, so the character
// bytes are tested sixteen (or, where the processor has AVX2, thirty-two) bytes at a time and
// the attribute bytes masked off afterwards. Testing the next cell's character in the same
// step keeps frequent first letters from stopping the scan at every other word.
#include "search/cell_scan.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VEXO_X86 1
#endif

namespace {

const uint8_t* ScalarChar(const uint8_t* p, const uint8_t* end, uint8_t a, uint8_t b) {
    for (; p < end; p += 2) {
        if (*p == a || *p == b) return p;
    }
    return end;
}

const uint8_t* ScalarPair(const uint8_t* p, const uint8_t* end, uint8_t a1, uint8_t b1, uint8_t a2,
                          uint8_t b2) {
    for (; p < end; p += 2) {
        if ((p[0] == a1 || p[0] == b1) && (p[2] == a2 || p[2] == b2)) return p;
    }
    return end;
}

#if VEXO_X86

// ---- Sixteen bytes at a time ----

struct Set16 {
    __m128i a, b;
};

inline Set16 Make16(uint8_t a, uint8_t b) {
    return {_mm_set1_epi8(static_cast<char>(a)), _mm_set1_epi8(static_cast<char>(b))};
}

inline __m128i Hits16(const uint8_t* p, Set16 s) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return _mm_or_si128(_mm_cmpeq_epi8(v, s.a), _mm_cmpeq_epi8(v, s.b));
}

// Bit i set for a hit at byte i, character bytes only.
inline unsigned Mask16(__m128i hits) {
    return static_cast<unsigned>(_mm_movemask_epi8(hits)) & 0x5555u;
}

inline unsigned PairMask16(const uint8_t* p, Set16 first, Set16 second) {
    return Mask16(_mm_and_si128(Hits16(p, first), Hits16(p + 2, second)));
}

const uint8_t* Char16(const uint8_t* p, const uint8_t* end, uint8_t a, uint8_t b) {
    if (end - p < 16) return ScalarChar(p, end, a, b);
    const Set16 set = Make16(a, b);
    for (; end - p >= 16; p += 16) {
        if (const unsigned m = Mask16(Hits16(p, set))) return p + __builtin_ctz(m);
    }
    if (p < end) {
        // The last sixteen bytes overlap cells already tested, which had no hit; the offset
        // stays even because the run's length is.
        const uint8_t* last = end - 16;
        if (const unsigned m = Mask16(Hits16(last, set))) return last + __builtin_ctz(m);
    }
    return end;
}

const uint8_t* Pair16(const uint8_t* p, const uint8_t* end, uint8_t a1, uint8_t b1, uint8_t a2,
                      uint8_t b2) {
    if (end - p < 16) return ScalarPair(p, end, a1, b1, a2, b2);
    const Set16 first = Make16(a1, b1), second = Make16(a2, b2);
    for (; end - p >= 16; p += 16) {
        if (const unsigned m = PairMask16(p, first, second)) return p + __builtin_ctz(m);
    }
    if (p < end) {
        const uint8_t* last = end - 16;
        if (const unsigned m = PairMask16(last, first, second)) return last + __builtin_ctz(m);
    }
    return end;
}

// ---- Thirty-two bytes at a time ----

struct Set32 {
    __m256i a, b;
};

__attribute__((target("avx2"))) inline Set32 Make32(uint8_t a, uint8_t b) {
    return {_mm256_set1_epi8(static_cast<char>(a)), _mm256_set1_epi8(static_cast<char>(b))};
}

__attribute__((target("avx2"))) inline __m256i Hits32(const uint8_t* p, Set32 s) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    return _mm256_or_si256(_mm256_cmpeq_epi8(v, s.a), _mm256_cmpeq_epi8(v, s.b));
}

__attribute__((target("avx2"))) inline unsigned Mask32(__m256i hits) {
    return static_cast<unsigned>(_mm256_movemask_epi8(hits)) & 0x55555555u;
}

__attribute__((target("avx2"))) inline unsigned PairMask32(const uint8_t* p, Set32 first,
                                                           Set32 second) {
    return Mask32(_mm256_and_si256(Hits32(p, first), Hits32(p + 2, second)));
}

__attribute__((target("avx2"))) const uint8_t* Char32(const uint8_t* p, const uint8_t* end,
                                                      uint8_t a, uint8_t b) {
    if (end - p < 32) return Char16(p, end, a, b);
    const Set32 set = Make32(a, b);
    for (; end - p >= 32; p += 32) {
        if (const unsigned m = Mask32(Hits32(p, set))) return p + __builtin_ctz(m);
    }
    if (p < end) {
        const uint8_t* last = end - 32;
        if (const unsigned m = Mask32(Hits32(last, set))) return last + __builtin_ctz(m);
    }
    return end;
}

__attribute__((target("avx2"))) const uint8_t* Pair32(const uint8_t* p, const uint8_t* end,
                                                      uint8_t a1, uint8_t b1, uint8_t a2,
                                                      uint8_t b2) {
    if (end - p < 32) return Pair16(p, end, a1, b1, a2, b2);
    const Set32 first = Make32(a1, b1), second = Make32(a2, b2);
    for (; end - p >= 32; p += 32) {
        if (const unsigned m = PairMask32(p, first, second)) return p + __builtin_ctz(m);
    }
    if (p < end) {
        const uint8_t* last = end - 32;
        if (const unsigned m = PairMask32(last, first, second)) return last + __builtin_ctz(m);
    }
    return end;
}

bool usewide = __builtin_cpu_supports("avx2");

#endif

}  // namespace

bool UseWideCellScan(bool wide) {
#if VEXO_X86
    usewide = wide && __builtin_cpu_supports("avx2");
    return usewide;
#else
    (void)wide;
    return false;
#endif
}

const uint8_t* FindCellChar(const uint8_t* cells, const uint8_t* end, uint8_t a, uint8_t b) {
#if VEXO_X86
    return usewide ? Char32(cells, end, a, b) : Char16(cells, end, a, b);
#else
    return ScalarChar(cells, end, a, b);
#endif
}

const uint8_t* FindCellPair(const uint8_t* cells, const uint8_t* end, uint8_t a1, uint8_t b1,
                            uint8_t a2, uint8_t b2) {
#if VEXO_X86
    return usewide ? Pair32(cells, end, a1, b1, a2, b2) : Pair16(cells, end, a1, b1, a2, b2);
#else
    return ScalarPair(cells, end, a1, b1, a2, b2);
#endif
}
