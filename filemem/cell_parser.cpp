#include "filemem/cell_parser.h"

#include <cstddef>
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

// Masks by special byte, so that a line feed and a tab are told apart without a branch.
constexpr auto MaskOf(uint8_t which) {
    struct Table {
        uint32_t m[32];
    } t{};
    t.m[which] = ~0u;
    return t;
}
constexpr auto kLineFeedTable = MaskOf(0x0A);
constexpr auto kTabTable = MaskOf(0x09);
constexpr const uint32_t (&kLineFeedMask)[32] = kLineFeedTable.m;
constexpr const uint32_t (&kTabMask)[32] = kTabTable.m;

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

// The chunks of the chunk loop: the special bytes of kWidth bytes as a bit mask, and the cells
// of kWidth bytes (or half as many) stored whatever they are.
#ifdef VEXO_X86
inline uint32_t SpecialsSse2(const uint8_t* src) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(
        _mm_and_si128(v, _mm_set1_epi8(static_cast<char>(0xE0))), _mm_setzero_si128())));
}
inline void ExpandHalfSse2(const uint8_t* src, uint8_t* dst) {
    const __m128i attr = _mm_set1_epi8(static_cast<char>(TEXT_ATTR));
    __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_unpacklo_epi8(v, attr));
}
inline void ExpandSse2(const uint8_t* src, uint8_t* dst) {
    const __m128i attr = _mm_set1_epi8(static_cast<char>(TEXT_ATTR));
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_unpacklo_epi8(v, attr));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 16), _mm_unpackhi_epi8(v, attr));
}
__attribute__((target("avx2"))) inline uint32_t SpecialsAvx2(const uint8_t* src) {
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src));
    return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(
        _mm256_and_si256(v, _mm256_set1_epi8(static_cast<char>(0xE0))), _mm256_setzero_si256())));
}
__attribute__((target("avx2"))) inline void ExpandHalfAvx2(const uint8_t* src, uint8_t* dst) {
    const __m256i attr = _mm256_set1_epi16(static_cast<short>(kOrdinaryAttr));
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst),
                        _mm256_or_si256(_mm256_cvtepu8_epi16(v), attr));
}
__attribute__((target("avx2"))) inline void ExpandAvx2(const uint8_t* src, uint8_t* dst) {
    const __m256i attr = _mm256_set1_epi16(static_cast<short>(kOrdinaryAttr));
    __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 16));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst),
                        _mm256_or_si256(_mm256_cvtepu8_epi16(lo), attr));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 32),
                        _mm256_or_si256(_mm256_cvtepu8_epi16(hi), attr));
}
#endif

struct WordCopy {
    static constexpr uint32_t kWidth = 0;  // no chunk loop
    static uint32_t Ordinary(const uint8_t* s, uint32_t l, uint8_t* d) {
        return CopyOrdinaryWord(s, l, d);
    }
    static uint32_t Nul(const uint8_t* s, uint32_t l, uint8_t* d) { return CopyNulWord(s, l, d); }
    static uint32_t Specials(const uint8_t*) { return 0; }
    static void Expand(const uint8_t*, uint8_t*) {}
    static void ExpandHalf(const uint8_t*, uint8_t*) {}
};
#ifdef VEXO_X86
struct Sse2Copy {
    static constexpr uint32_t kWidth = 16;
    static uint32_t Ordinary(const uint8_t* s, uint32_t l, uint8_t* d) {
        return CopyOrdinarySse2(s, l, d);
    }
    static uint32_t Nul(const uint8_t* s, uint32_t l, uint8_t* d) { return CopyNulSse2(s, l, d); }
    static uint32_t Specials(const uint8_t* s) { return SpecialsSse2(s); }
    static void Expand(const uint8_t* s, uint8_t* d) { ExpandSse2(s, d); }
    static void ExpandHalf(const uint8_t* s, uint8_t* d) { ExpandHalfSse2(s, d); }
};
struct Avx2Copy {
    static constexpr uint32_t kWidth = 32;
    static uint32_t Ordinary(const uint8_t* s, uint32_t l, uint8_t* d) {
        return CopyOrdinaryAvx2(s, l, d);
    }
    static uint32_t Nul(const uint8_t* s, uint32_t l, uint8_t* d) { return CopyNulAvx2(s, l, d); }
    static uint32_t Specials(const uint8_t* s) { return SpecialsAvx2(s); }
    static void Expand(const uint8_t* s, uint8_t* d) { ExpandAvx2(s, d); }
    static void ExpandHalf(const uint8_t* s, uint8_t* d) { ExpandHalfAvx2(s, d); }
};
#endif

// Where a parse stands: the next input byte, the next cell's offset in dat, the entries in
// the tables, and the offset of the current line's first cell (the column is the distance
// from it).
struct Cursor {
    const uint8_t* in;
    uint32_t i, nl, linestart;
};

// The chunk loop, for as long as neither the piece, nor dat, nor the tables can end within a
// chunk: one load finds every special byte of a chunk, and tabs, line feeds and carriage
// returns (most of them, in no order a branch could guess) are handled without a branch on
// which they are: the tab's cells are stored whatever the byte and kept only for a tab, the
// line start is written whatever the byte and kept only for a line feed. The runs of ordinary
// bytes are stored as cells from where they begin, whatever follows them. Stops before a NUL,
// whose runs the general loop stores in bulk. Apart from the rest of the parse so that its
// few values keep to registers.
template <class Copy>
inline Cursor ParseChunks(TBlock* b, Cursor at, const uint8_t* inend) {
    constexpr uint32_t W = Copy::kWidth;
    constexpr uint32_t kRoom = 2 * (8 * W + W) + 16;  // W tabs, a full chunk, one tab more
    constexpr uint32_t kCommon = 1u << 0x09 | 1u << 0x0A | 1u << 0x0D;
    uint8_t* const dat = b->dat;
    uint16_t* const fofs = b->fofs;
    const uint32_t istop = b->size - kRoom;
    const uint32_t linecap = b->maxlines - 1u;
    const uint8_t* in = at.in;
    uint32_t i = at.i, nl = at.nl, linestart = at.linestart;
    while (inend - in >= ptrdiff_t{2 * W} && i <= istop) {
        const uint8_t* const chunk = in;
        uint64_t mask = Copy::Specials(chunk);
        // Two entries at most for each special byte: the table must not fill inside.
        if (nl + 2 * static_cast<uint32_t>(__builtin_popcountll(mask)) >= linecap) break;
        while (mask) {
            const uint8_t* next = chunk + __builtin_ctzll(mask);
            mask &= mask - 1;
            Copy::ExpandHalf(in, dat + i);
            if (next - in > ptrdiff_t{W / 2}) Copy::ExpandHalf(in + W / 2, dat + i + W);
            i += static_cast<uint32_t>(2 * (next - in));
            in = next;
            const uint32_t c = *in;
            if (kCommon >> c & 1u) {
                const uint32_t lf = kLineFeedMask[c], tab = kTabMask[c];  // all ones or none
                const uint32_t d = i - linestart;
                std::memcpy(dat + i, kTabCells, sizeof kTabCells);
                fofs[nl] = static_cast<uint16_t>(i);
                nl -= lf;
                linestart += d & lf;
                in = next + 1;
                i += (16 - (d & 14)) & tab;  // to the next stop
            } else if (c == 0x0C) {
                ++in;
                fofs[nl] = static_cast<uint16_t>(i);
                PutCell(dat + i, 0x0C, CTRL_ATTR);
                fofs[nl + 1] = static_cast<uint16_t>(i + 2);
                nl += 2;
                i += 2;
                linestart = i;
            } else if (c == 0x00) {
                return Cursor{in, i, nl, linestart};
            } else {
                PutCell(dat + i, static_cast<uint8_t>(c), CTRL_ATTR);
                i += 2;
                ++in;
            }
        }
        Copy::Expand(in, dat + i);
        i += static_cast<uint32_t>(2 * (chunk + W - in));
        in = chunk + W;
    }
    return Cursor{in, i, nl, linestart};
}

// The chunk loop compiled apart, each for its own instructions.
#ifdef VEXO_X86
__attribute__((flatten, noinline)) Cursor ChunksSse2(TBlock* b, Cursor at, const uint8_t* end) {
    return ParseChunks<Sse2Copy>(b, at, end);
}
__attribute__((target("avx2"), flatten, noinline)) Cursor ChunksAvx2(TBlock* b, Cursor at,
                                                                     const uint8_t* end) {
    return ParseChunks<Avx2Copy>(b, at, end);
}
#endif
Cursor Chunks(WordCopy, TBlock*, Cursor at, const uint8_t*) {
    return at;
}
#ifdef VEXO_X86
Cursor Chunks(Sse2Copy, TBlock* b, Cursor at, const uint8_t* end) {
    return ChunksSse2(b, at, end);
}
Cursor Chunks(Avx2Copy, TBlock* b, Cursor at, const uint8_t* end) {
    return ChunksAvx2(b, at, end);
}
#endif

// Offset just past the last line end (line feed or form feed) in buf[0, end).
uint32_t PastLastLineEnd(const uint8_t* buf, const uint8_t* end) {
    const void* lf = memrchr(buf, 0x0A, static_cast<size_t>(end - buf));
    const uint8_t* from = lf ? static_cast<const uint8_t*>(lf) + 1 : buf;
    const void* ff = memrchr(from, 0x0C, static_cast<size_t>(end - from));
    const uint8_t* last = ff ? static_cast<const uint8_t*>(ff) + 1 : from;
    return static_cast<uint32_t>(last - buf);
}

// The whole parse, once per kind of copy: the chunk loop where it can run, one run and the
// byte after it at a time where a limit is near. Each entry point below flattens it together
// with its copies, so that the AVX2 one is compiled for AVX2 throughout.
template <class Copy>
inline void ParseLoop(TBlock* b, const uint8_t* buf, uint32_t n, bool endline) {
    uint8_t* const dat = b->dat;
    uint16_t* const fofs = b->fofs;
    uint16_t* const zlen = b->zlen;
    const uint32_t size = b->size;
    const uint32_t linecap = b->maxlines - 1u;  // the parse stops with this many entries
    const uint8_t* const inend = buf + n;
    Cursor at{buf, 0, 1, 0};

    // The lengths follow from the starts, and are filled in once at the end.
    auto lineStart = [&](uint32_t offset) {
        fofs[at.nl] = static_cast<uint16_t>(offset);
        at.linestart = offset;
        ++at.nl;
    };

    while (at.in < inend && at.i < size && at.nl < linecap) {
        if (Copy::kWidth > 0 && at.i != 0) {
            const uint8_t* before = at.in;
            at = Chunks(Copy{}, b, at, inend);
            if (at.in != before) continue;
        }
        const uint32_t room = (size - at.i) / 2;
        const uint32_t rest = static_cast<uint32_t>(inend - at.in);
        const uint32_t limit = rest < room ? rest : room;
        const uint32_t k = Copy::Ordinary(at.in, limit, dat + at.i);
        at.in += k;
        at.i += 2 * k;
        if (k == limit) continue;  // the piece or dat ends here; the loop test decides
        const uint8_t c = *at.in;
        if (c == 0x09) {
            const uint32_t col = (at.i - at.linestart) / 2;
            uint32_t cells = 8 - (col & 7);
            const uint32_t avail = (size - at.i) / 2;  // dat may fill before the tab stop
            if (cells > avail) cells = avail;
            if (size - at.i >= sizeof kTabCells) {
                std::memcpy(dat + at.i, kTabCells, sizeof kTabCells);
            } else {
                for (uint32_t t = 0; t < cells; ++t)
                    PutCell(dat + at.i + 2 * t, t ? ' ' : kTabMarker, t ? TEXT_ATTR : CTRL_ATTR);
            }
            at.i += 2 * cells;
            ++at.in;
        } else if (c == 0x0A) {
            ++at.in;
            lineStart(at.i);
            if (at.i == 0) {  // a blank, so that the new line does not start at offset 0
                PutCell(dat, ' ', TEXT_ATTR);
                at.i = 2;
            }
        } else if (c == 0x0D) {
            if (at.i == 0) {
                PutCell(dat, ' ', TEXT_ATTR);
                at.i = 2;
            }
            ++at.in;
        } else if (c == 0x0C) {
            // The form feed needs its own cell and a line start after it inside dat; without
            // that room it waits for the next block, as a line end would.
            if (size - at.i < 4) break;
            ++at.in;
            lineStart(at.i);
            PutCell(dat + at.i, 0x0C, CTRL_ATTR);
            at.i += 2;
            lineStart(at.i);
        } else if (c == 0x00) {
            const uint32_t z = Copy::Nul(at.in, limit - k, dat + at.i);
            at.in += z;
            at.i += 2 * z;
        } else {
            PutCell(dat + at.i, c, CTRL_ATTR);
            at.i += 2;
            ++at.in;
        }
    }
    uint32_t used = PastLastLineEnd(buf, at.in);
    if (endline && at.in == inend && at.i < size && at.nl < linecap) {
        used = n;  // the end of the piece ends the last line
        lineStart(at.i);
    }
    for (uint32_t k = 0; k + 1 < at.nl; ++k) zlen[k] = static_cast<uint16_t>(fofs[k + 1] - fofs[k]);
    if (at.nl > 1) {
        --at.nl;  // the start of a line this piece did not complete
    } else {
        zlen[0] = static_cast<uint16_t>(at.i);
        used = static_cast<uint32_t>(at.in - buf);
    }
    std::memset(dat + at.i, TEXT_ATTR, size - at.i);
    b->nlines = static_cast<uint16_t>(at.nl);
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
