// The step of the passes that count line ends 32 bytes at a time (the line count, and the piece
// sieve where it counts beside its search): each byte looked up as a mark, 1 for a line feed,
// 0x10 for a form feed, 0x80 for a tab (whose cells the bytes alone do not tell), 0 for any
// other. Summed with saturation over no more than kSteps steps, a lane holds its line feeds in
// its bits 0 to 3 and its form feeds in bits 4 to 6, with bit 7 set when a tab was among its
// bytes.
#pragma once

#include <cstdint>

#include "filemem/parse/byte_rules.h"
#include "filemem/parse/cpu_features.h"

#ifdef VEXO_X86
namespace linefeedmarks {

constexpr int kSteps = 7;

// A byte below 0x10, lifted to 0x70 to 0x7F, picks its entry by its low nibble; one from 0x10
// up, lifted to 0x80 or more, has bit 7 set and looks up 0.
__attribute__((target("avx2"))) inline __m256i Table() {
    alignas(16) uint8_t entries[16] = {};
    entries[BYTE_LINE_FEED] = 1;
    entries[BYTE_FORM_FEED] = 0x10;
    entries[BYTE_TAB] = 0x80;
    return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(entries)));
}

__attribute__((target("avx2"))) inline __m256i Add(__m256i sums, __m256i x, __m256i table) {
    return _mm256_adds_epu8(
        sums, _mm256_shuffle_epi8(table, _mm256_adds_epu8(x, _mm256_set1_epi8(0x70))));
}

// Whether the sums saw a tab.
__attribute__((target("avx2"))) inline bool Tabs(__m256i sums) {
    return !_mm256_testz_si256(sums, _mm256_set1_epi8(static_cast<char>(0x80)));
}

// The line feeds in the sums, added to the 64-bit lanes of total.
__attribute__((target("avx2"))) inline __m256i AddLineFeeds(__m256i total, __m256i sums) {
    const __m256i low = _mm256_and_si256(sums, _mm256_set1_epi8(0x0F));
    return _mm256_add_epi64(total, _mm256_sad_epu8(low, _mm256_setzero_si256()));
}

// The form feeds in the sums, added to the 64-bit lanes of total.
__attribute__((target("avx2"))) inline __m256i AddFormFeeds(__m256i total, __m256i sums) {
    const __m256i mid = _mm256_srli_epi16(_mm256_and_si256(sums, _mm256_set1_epi8(0x70)), 4);
    return _mm256_add_epi64(total, _mm256_sad_epu8(mid, _mm256_setzero_si256()));
}

__attribute__((target("avx2"))) inline uint32_t Sum(__m256i total) {
    alignas(32) uint64_t lanes[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), total);
    return static_cast<uint32_t>(lanes[0] + lanes[1] + lanes[2] + lanes[3]);
}

}  // namespace linefeedmarks
#endif
