// A search that finds nothing passes every cell of the file through here, so the character
// bytes are tested sixteen bytes at a time and the attribute bytes masked off afterwards.
#include "search/cell_scan.h"

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>

namespace {

inline unsigned CharHits(const uint8_t* p, __m128i va, __m128i vb) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(v, va), _mm_cmpeq_epi8(v, vb));
    return static_cast<unsigned>(_mm_movemask_epi8(hit)) & 0x5555u;  // character bytes only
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
    const __m128i va = _mm_set1_epi8(static_cast<char>(a));
    const __m128i vb = _mm_set1_epi8(static_cast<char>(b));
    const __m128i charbytes = _mm_set1_epi16(0x00FF);
    while (end - p >= 64) {
        __m128i any = _mm_setzero_si128();
        for (int k = 0; k < 64; k += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
            any = _mm_or_si128(any, _mm_or_si128(_mm_cmpeq_epi8(v, va), _mm_cmpeq_epi8(v, vb)));
        }
        if (_mm_movemask_epi8(_mm_and_si128(any, charbytes)) != 0) break;
        p += 64;
    }
    for (; end - p >= 16; p += 16) {
        if (const unsigned hits = CharHits(p, va, vb)) return p + __builtin_ctz(hits);
    }
    if (p < end) {
        // The last sixteen bytes overlap cells already tested, which had no hit; the offset
        // stays even because the run's length is.
        const uint8_t* last = end - 16;
        if (const unsigned hits = CharHits(last, va, vb)) return last + __builtin_ctz(hits);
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

#endif
