// A search that finds nothing passes every cell of the file through here, so the character
// bytes are tested sixteen bytes at a time and the attribute bytes masked off afterwards.
// Testing the next cell's character in the same step keeps frequent first letters from
// stopping the scan at every other word.
#include "search/cell_scan.h"

#if defined(__SSE2__)
#include <emmintrin.h>

namespace {

struct CharSet {
    __m128i a, b;
};

inline CharSet Set(uint8_t a, uint8_t b) {
    return {_mm_set1_epi8(static_cast<char>(a)), _mm_set1_epi8(static_cast<char>(b))};
}

inline __m128i Hits(const uint8_t* p, CharSet s) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return _mm_or_si128(_mm_cmpeq_epi8(v, s.a), _mm_cmpeq_epi8(v, s.b));
}

// Bit i set for a hit at byte i, character bytes only.
inline unsigned CharMask(__m128i hits) {
    return static_cast<unsigned>(_mm_movemask_epi8(hits)) & 0x5555u;
}

inline unsigned PairMask(const uint8_t* p, CharSet first, CharSet second) {
    return CharMask(_mm_and_si128(Hits(p, first), Hits(p + 2, second)));
}

}  // namespace

const uint8_t* FindCellChar(const uint8_t* cells, const uint8_t* end, uint8_t a, uint8_t b) {
    const uint8_t* p = cells;
    if (end - p < 16) {
        for (; p < end; p += 2) {
            if (*p == a || *p == b) return p;
        }
        return end;
    }
    const CharSet set = Set(a, b);
    const __m128i charbytes = _mm_set1_epi16(0x00FF);
    while (end - p >= 64) {
        const __m128i any = _mm_or_si128(_mm_or_si128(Hits(p, set), Hits(p + 16, set)),
                                         _mm_or_si128(Hits(p + 32, set), Hits(p + 48, set)));
        if (_mm_movemask_epi8(_mm_and_si128(any, charbytes)) != 0) break;
        p += 64;
    }
    for (; end - p >= 16; p += 16) {
        if (const unsigned m = CharMask(Hits(p, set))) return p + __builtin_ctz(m);
    }
    if (p < end) {
        // The last sixteen bytes overlap cells already tested, which had no hit; the offset
        // stays even because the run's length is.
        const uint8_t* last = end - 16;
        if (const unsigned m = CharMask(Hits(last, set))) return last + __builtin_ctz(m);
    }
    return end;
}

const uint8_t* FindCellPair(const uint8_t* cells, const uint8_t* end, uint8_t a1, uint8_t b1,
                            uint8_t a2, uint8_t b2) {
    const uint8_t* p = cells;
    if (end - p < 16) {
        for (; p < end; p += 2) {
            if ((p[0] == a1 || p[0] == b1) && (p[2] == a2 || p[2] == b2)) return p;
        }
        return end;
    }
    const CharSet first = Set(a1, b1), second = Set(a2, b2);
    for (; end - p >= 32; p += 32) {
        const unsigned lo = PairMask(p, first, second);
        const unsigned hi = PairMask(p + 16, first, second);
        if (lo | hi) return p + __builtin_ctz(lo | hi << 16);
    }
    for (; end - p >= 16; p += 16) {
        if (const unsigned m = PairMask(p, first, second)) return p + __builtin_ctz(m);
    }
    if (p < end) {
        const uint8_t* last = end - 16;
        if (const unsigned m = PairMask(last, first, second)) return last + __builtin_ctz(m);
    }
    return end;
}

#else

const uint8_t* FindCellChar(const uint8_t* cells, const uint8_t* end, uint8_t a, uint8_t b) {
    for (const uint8_t* p = cells; p < end; p += 2) {
        if (*p == a || *p == b) return p;
    }
    return end;
}

const uint8_t* FindCellPair(const uint8_t* cells, const uint8_t* end, uint8_t a1, uint8_t b1,
                            uint8_t a2, uint8_t b2) {
    for (const uint8_t* p = cells; p < end; p += 2) {
        if ((p[0] == a1 || p[0] == b1) && (p[2] == a2 || p[2] == b2)) return p;
    }
    return end;
}

#endif
