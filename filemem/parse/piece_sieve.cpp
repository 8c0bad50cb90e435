#include "filemem/parse/piece_sieve.h"

#include <array>

#include "filemem/parse/byte_rules.h"
#include "filemem/parse/cell_copy.h"
#include "filemem/parse/line_feed_marks.h"
#include "pc/pc.h"

namespace {

bool Accepts(const CellRun& run, int k, uint8_t ch) {
    return run.any[k] || ch == run.a[k] || ch == run.b[k];
}

// What the parse makes of the character at buf[p]: its cells (none to three) and the bytes it
// takes; or the line's end; or cells that the bytes alone do not tell (a tab's blanks depend
// on its column, and the piece may end inside a UTF-8 character).
enum class Kind { Cells, LineEnd, FormFeed, Unknown };
struct Char {
    Kind kind;
    uint8_t count;
    uint8_t ch[3];
    uint32_t length;
};

Char CharAt(const uint8_t* buf, uint32_t n, uint32_t p, bool utf8) {
    const uint8_t b = buf[p];
    if (b >= 0x80 && utf8) {
        const pc::Utf8Cells u = pc::Utf8CellsAt(buf + p, n - p);
        if (u.length == 0) return Char{Kind::Unknown, 0, {}, 1};
        return Char{
            Kind::Cells, u.cells.count, {u.cells.ch[0], u.cells.ch[1], u.cells.ch[2]}, u.length};
    }
    const ByteRule r = kByteRules[b];
    switch (r.kind) {
        case ByteClass::Tab:
            return Char{Kind::Unknown, 0, {}, 1};
        case ByteClass::LineFeed:
            return Char{Kind::LineEnd, 0, {}, 1};
        case ByteClass::FormFeed:
            return Char{Kind::FormFeed, r.cells, {r.glyph}, 1};
        default:
            return Char{Kind::Cells, r.cells, {r.glyph}, 1};
    }
}

// Whether the byte b can give the run's first cell as the first of its own (a tab its marker or
// a blank; a line end none).
bool MayBegin(const CellRun& run, uint8_t b) {
    const ByteRule r = kByteRules[b];
    switch (r.kind) {
        case ByteClass::Tab:
            return Accepts(run, 0, r.glyph) || Accepts(run, 0, ' ');
        case ByteClass::LineFeed:
        case ByteClass::Return:
            return false;
        default:
            return Accepts(run, 0, r.glyph);
    }
}

// The run from its cell k on, against the cells of c from its j-th on and then the characters
// from buf[q] on, all in one line.
bool RestAt(const PieceSieve& s, const uint8_t* buf, uint32_t n, const Char& c, int j, int k,
            uint32_t q) {
    const CellRun& run = s.run;
    for (; j < c.count && k < run.n; ++j, ++k)
        if (!Accepts(run, k, c.ch[j])) return false;
    while (k < run.n) {
        if (q >= n) return false;  // the piece ends the line
        const Char d = CharAt(buf, n, q, s.utf8);
        if (d.kind == Kind::Unknown) return true;
        if (d.kind != Kind::Cells) return false;  // the line ends first
        for (int i = 0; i < d.count && k < run.n; ++i, ++k)
            if (!Accepts(run, k, d.ch[i])) return false;
        q += d.length;
    }
    return true;
}

// Whether the run can stand in the cells from the character at p on, its first cell among that
// character's cells. *length: the bytes of that character.
bool RunAt(const PieceSieve& s, const uint8_t* buf, uint32_t n, uint32_t p, uint32_t* length) {
    const Char c = CharAt(buf, n, p, s.utf8);
    *length = c.length;
    if (c.kind == Kind::Unknown) return true;
    for (int j = 0; j < c.count; ++j) {
        if (!Accepts(s.run, 0, c.ch[j])) continue;
        if (c.kind == Kind::FormFeed) return s.run.n == 1;  // a line of one cell
        if (RestAt(s, buf, n, c, j + 1, 1, p + c.length)) return true;
    }
    return false;
}

// Whether the start at p is worth a look: a byte that is a cell of its own is followed by one
// that can go on with the run.
inline bool Worth(const PieceSieve& s, const uint8_t* buf, uint32_t p, uint32_t n) {
    return !s.single[buf[p]] || s.run.n == 1 || (p + 1 < n && s.second[buf[p + 1]]);
}

// The first start worth a look among those of the 64 bytes from p that m marks; n for none.
inline uint32_t WorthIn(const PieceSieve& s, const uint8_t* buf, uint32_t p, uint64_t m,
                        uint32_t n) {
    for (; m; m &= m - 1) {
        const uint32_t q = p + static_cast<uint32_t>(__builtin_ctzll(m));
        if (Worth(s, buf, q, n)) return q;
    }
    return n;
}

// The scans for the next byte that can give the run's first cell: the first p at or after from
// with start[buf[p]] whose start is worth a look, or n.
uint32_t NextStartWord(const PieceSieve& s, const uint8_t* buf, uint32_t p, uint32_t n) {
    while (p < n && !(s.start[buf[p]] && Worth(s, buf, p, n))) ++p;
    return p;
}

using NextStart = uint32_t (*)(const PieceSieve&, const uint8_t*, uint32_t, uint32_t);

#ifdef VEXO_X86
// N bytes looked for, and with kHigh every byte from 0x80 up; 64 bytes a step, the rest a byte
// at a time.
template <int N, bool kHigh>
uint32_t NextStartSse2(const PieceSieve& s, const uint8_t* buf, uint32_t p, uint32_t n) {
    __m128i want[N];
    for (int k = 0; k < N; ++k) want[k] = _mm_set1_epi8(static_cast<char>(s.starts[k]));
    for (; p + 64 <= n; p += 64) {
        uint64_t m = 0;
        for (int part = 0; part < 4; ++part) {
            const __m128i x =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + p + 16 * part));
            __m128i hit = kHigh ? x : _mm_setzero_si128();
            for (int k = 0; k < N; ++k) hit = _mm_or_si128(hit, _mm_cmpeq_epi8(x, want[k]));
            m |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(hit))} << (16 * part);
        }
        if (m) {
            const uint32_t q = WorthIn(s, buf, p, m, n);
            if (q < n) return q;
        }
    }
    return NextStartWord(s, buf, p, n);
}

// kBelow: read as UTF-8 with few bytes below 0xF0 to look for: those, and every byte from 0xF0
// up.
template <int N, bool kBelow>
__attribute__((target("avx2"))) uint32_t NextStartAvx2(const PieceSieve& s, const uint8_t* buf,
                                                       uint32_t p, uint32_t n) {
    const uint8_t* bytes = kBelow ? s.below : s.starts;
    __m256i want[N];
    for (int k = 0; k < N; ++k) want[k] = _mm256_set1_epi8(static_cast<char>(bytes[k]));
    const __m256i four = _mm256_set1_epi8(static_cast<char>(0xF0));
    for (; p + 64 <= n; p += 64) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(buf + p));
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(buf + p + 32));
        __m256i hx =
            kBelow ? _mm256_cmpeq_epi8(_mm256_max_epu8(x, four), x) : _mm256_setzero_si256();
        __m256i hy =
            kBelow ? _mm256_cmpeq_epi8(_mm256_max_epu8(y, four), y) : _mm256_setzero_si256();
        for (int k = 0; k < N; ++k) {
            hx = _mm256_or_si256(hx, _mm256_cmpeq_epi8(x, want[k]));
            hy = _mm256_or_si256(hy, _mm256_cmpeq_epi8(y, want[k]));
        }
        const uint64_t m = uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(hx))} |
                           uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(hy))} << 32;
        if (m) {
            const uint32_t q = WorthIn(s, buf, p, m, n);
            if (q < n) return q;
        }
    }
    return NextStartWord(s, buf, p, n);
}

// The bytes of x that are in the sieve's start table, as a mask: each byte's low nibble picks
// the high nibbles that make a start with it (nibbles), and its high nibble picks its bit.
__attribute__((target("avx2"))) inline uint32_t StartsIn(__m256i x, __m256i low0, __m256i low1) {
    const __m256i bit0 = _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 0, 0, 0, 0, 0, 0, 0, 0, 1,
                                          2, 4, 8, 16, 32, 64, -128, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i bit1 = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 4, 8, 16, 32, 64, -128, 0,
                                          0, 0, 0, 0, 0, 0, 0, 1, 2, 4, 8, 16, 32, 64, -128);
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i lo = _mm256_and_si256(x, nibble);
    const __m256i hi = _mm256_and_si256(_mm256_srli_epi16(x, 4), nibble);
    const __m256i in = _mm256_or_si256(
        _mm256_and_si256(_mm256_shuffle_epi8(low0, lo), _mm256_shuffle_epi8(bit0, hi)),
        _mm256_and_si256(_mm256_shuffle_epi8(low1, lo), _mm256_shuffle_epi8(bit1, hi)));
    return ~static_cast<uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(in, _mm256_setzero_si256())));
}

// Read as UTF-8: the start table itself, with the bytes from 0x80 up that begin no character
// that can show the run's first cell passed over as quickly as ASCII.
__attribute__((target("avx2"))) uint32_t NextStartTableAvx2(const PieceSieve& s, const uint8_t* buf,
                                                            uint32_t p, uint32_t n) {
    const __m256i low0 = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.nibbles[0])));
    const __m256i low1 = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.nibbles[1])));
    for (; p + 64 <= n; p += 64) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(buf + p));
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(buf + p + 32));
        const uint64_t m = uint64_t{StartsIn(x, low0, low1)} | uint64_t{StartsIn(y, low0, low1)}
                                                                   << 32;
        if (m) {
            const uint32_t q = WorthIn(s, buf, p, m, n);
            if (q < n) return q;
        }
    }
    return NextStartWord(s, buf, p, n);
}

// PieceMayHold with the line feeds counted in the same pass, read byte by byte; for
// NextStartAvx2's compare scans, 64 bytes a step. The starts are looked at in order, as
// PieceMayHold looks at them: read byte by byte, a character is a byte.
struct Tallied {
    uint32_t linefeeds, formfeeds;
    bool tabs;
    uint8_t any;  // every byte ORed together
};

bool TailMayHold(const PieceSieve& s, const uint8_t* buf, uint32_t p, uint32_t n, Tallied& t) {
    for (; p < n; ++p) {
        const uint8_t b = buf[p];
        const ByteClass kind = kByteRules[b].kind;
        t.tabs |= kind == ByteClass::Tab;
        t.linefeeds += kind == ByteClass::LineFeed;
        t.formfeeds += kind == ByteClass::FormFeed;
        t.any |= b;
        uint32_t length = 1;
        if (s.start[b] && Worth(s, buf, p, n) && RunAt(s, buf, n, p, &length)) return true;
    }
    return false;
}

using SieveCount = bool (*)(const PieceSieve&, const uint8_t*, uint32_t, SieveTally*);

// The starts worth a look among those that masks marks, a mask a step of 64 bytes from p on, in
// order: whether the run may stand at one of them. Out of the vector loop, whose sums a call
// would make it keep in memory. A compare that finds a byte that begins no run (the stand-in
// byte of a sieve without starts) finds one where RunAt sees no run.
__attribute__((noinline)) bool MayHoldAtStarts(const PieceSieve& s, const uint8_t* buf, uint32_t p,
                                               uint32_t n, const uint64_t* masks, int steps) {
    for (int k = 0; k < steps; ++k) {
        for (uint64_t m = masks[k]; m; m &= m - 1) {
            const uint32_t q =
                p + 64 * static_cast<uint32_t>(k) + static_cast<uint32_t>(__builtin_ctzll(m));
            uint32_t length = 1;
            if (Worth(s, buf, q, n) && RunAt(s, buf, n, q, &length)) return true;
        }
    }
    return false;
}

// More starts than this in a group of steps (448 bytes), and the pass compares the byte after
// each start as well, to look at the few worth it alone; as many of those, and the piece is left
// to the scans of PieceMayHold.
constexpr int kStartsInAGroup = 4;

// The bytes that can stand after a start for it to be worth a look (PieceSieve::second), when
// they are this few and every start is a cell of its own.
constexpr int kFewSeconds = 4;

struct Seconds {
    int count;  // 0: the starts are not all cells of their own, or the bytes after them many
    uint8_t bytes[kFewSeconds];
};

Seconds SecondsOf(const PieceSieve& s) {
    Seconds seconds{};
    if (s.run.n == 1) return seconds;
    for (int k = 0; k < s.count; ++k)
        if (!s.single[s.starts[k]]) return seconds;
    for (int b = 0; b < 0x100; ++b) {
        if (!s.second[b]) continue;
        if (seconds.count == kFewSeconds) return Seconds{};
        seconds.bytes[seconds.count++] = static_cast<uint8_t>(b);
    }
    return seconds;
}

// The bytes of x equal to one of the N in want, as a mask.
template <int N>
__attribute__((target("avx2"))) inline uint32_t AnyOf(__m256i x, const __m256i* want) {
    __m256i hit = _mm256_cmpeq_epi8(x, want[0]);
    for (int w = 1; w < N; ++w) hit = _mm256_or_si256(hit, _mm256_cmpeq_epi8(x, want[w]));
    return static_cast<uint32_t>(_mm256_movemask_epi8(hit));
}

// What the pass has summed so far, and where it stands.
struct SieveSums {
    __m256i lfs, ffs, tabs, any;
    uint32_t p;
};

enum class GroupsEnd { Done, MayHold, Thick };

// The groups of steps from sums.p on, as long as a whole step (and with M, the byte after it)
// is in the piece: N starts, and with M the M bytes that can follow a start worth a look. Thick:
// a group with more starts than kStartsInAGroup, left uncounted, sums.p at its first step.
template <int N, int M>
__attribute__((target("avx2"))) inline GroupsEnd SieveGroups(const PieceSieve& s,
                                                             const uint8_t* buf, uint32_t n,
                                                             const __m256i* want,
                                                             const __m256i* after,
                                                             SieveSums& sums) {
    const __m256i table = linefeedmarks::Table();
    const uint32_t reach = M > 0 ? 65 : 64;
    uint32_t p = sums.p;
    while (p + reach <= n) {
        __m256i gx = _mm256_setzero_si256(), gy = _mm256_setzero_si256();
        uint64_t masks[linefeedmarks::kSteps];
        int starts = 0, steps = 0;
        const uint32_t from = p;
        for (; steps < linefeedmarks::kSteps && p + reach <= n; ++steps, p += 64) {
            const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(buf + p));
            const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(buf + p + 32));
            gx = linefeedmarks::Add(gx, x, table);
            gy = linefeedmarks::Add(gy, y, table);
            sums.any = _mm256_or_si256(sums.any, _mm256_or_si256(x, y));
            uint64_t m = uint64_t{AnyOf<N>(x, want)} | uint64_t{AnyOf<N>(y, want)} << 32;
            if constexpr (M > 0) {
                const __m256i x1 =
                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(buf + p + 1));
                const __m256i y1 =
                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(buf + p + 33));
                m &= uint64_t{AnyOf<M>(x1, after)} | uint64_t{AnyOf<M>(y1, after)} << 32;
            }
            masks[steps] = m;
            starts += __builtin_popcountll(m);
        }
        if (starts > kStartsInAGroup) {
            sums.p = from;
            return GroupsEnd::Thick;
        }
        sums.tabs = _mm256_or_si256(sums.tabs, _mm256_or_si256(gx, gy));
        sums.lfs = linefeedmarks::AddLineFeeds(linefeedmarks::AddLineFeeds(sums.lfs, gx), gy);
        sums.ffs = linefeedmarks::AddFormFeeds(linefeedmarks::AddFormFeeds(sums.ffs, gx), gy);
        if (starts > 0 && MayHoldAtStarts(s, buf, from, n, masks, steps)) return GroupsEnd::MayHold;
    }
    sums.p = p;
    return GroupsEnd::Done;
}

template <int N, int M>
__attribute__((target("avx2"))) GroupsEnd PairedGroups(const PieceSieve& s, const uint8_t* buf,
                                                       uint32_t n, const __m256i* want,
                                                       const Seconds& seconds, SieveSums& sums) {
    __m256i after[M];
    for (int k = 0; k < M; ++k) after[k] = _mm256_set1_epi8(static_cast<char>(seconds.bytes[k]));
    return SieveGroups<N, M>(s, buf, n, want, after, sums);
}

// The bytes from sums.p to the end of a piece of 64 bytes or more, fewer than a step: the last 64
// bytes as one step, those before sums.p (taken already) as NULs, which mark nothing, and none
// of their starts looked at. Whether the run may stand at one of the starts left.
template <int N>
__attribute__((target("avx2"))) inline bool LastStepMayHold(const PieceSieve& s, const uint8_t* buf,
                                                            uint32_t n, const __m256i* want,
                                                            SieveSums& sums) {
    const uint32_t from = n - 64;
    const auto taken = static_cast<char>(sums.p - from);  // 0 to 63
    const __m256i index =
        _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                         21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
    const __m256i before = _mm256_set1_epi8(static_cast<char>(taken - 1));
    const __m256i keepx = _mm256_cmpgt_epi8(index, before);
    const __m256i keepy = _mm256_cmpgt_epi8(_mm256_add_epi8(index, _mm256_set1_epi8(32)), before);
    const __m256i x =
        _mm256_and_si256(keepx, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(buf + from)));
    const __m256i y = _mm256_and_si256(
        keepy, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(buf + from + 32)));
    const __m256i table = linefeedmarks::Table();
    const __m256i zero = _mm256_setzero_si256();
    const __m256i gx = linefeedmarks::Add(zero, x, table), gy = linefeedmarks::Add(zero, y, table);
    sums.any = _mm256_or_si256(sums.any, _mm256_or_si256(x, y));
    sums.tabs = _mm256_or_si256(sums.tabs, _mm256_or_si256(gx, gy));
    sums.lfs = linefeedmarks::AddLineFeeds(linefeedmarks::AddLineFeeds(sums.lfs, gx), gy);
    sums.ffs = linefeedmarks::AddFormFeeds(linefeedmarks::AddFormFeeds(sums.ffs, gx), gy);
    sums.p = n;
    const uint64_t m = (uint64_t{AnyOf<N>(x, want)} | uint64_t{AnyOf<N>(y, want)} << 32) &
                       (~uint64_t{0} << static_cast<uint32_t>(taken));
    return m != 0 && MayHoldAtStarts(s, buf, from, n, &m, 1);
}

template <int N>
__attribute__((target("avx2"))) bool SieveCountAvx2(const PieceSieve& s, const uint8_t* buf,
                                                    uint32_t n, SieveTally* tally) {
    __m256i want[N];
    for (int k = 0; k < N; ++k) want[k] = _mm256_set1_epi8(static_cast<char>(s.starts[k]));
    const __m256i zero = _mm256_setzero_si256();
    SieveSums sums{zero, zero, zero, zero, 0};
    GroupsEnd end = SieveGroups<N, 0>(s, buf, n, want, want, sums);
    if (end == GroupsEnd::Thick) {
        // The starts come thick: from that group on, those worth a look alone.
        const Seconds seconds = SecondsOf(s);
        switch (seconds.count) {
            case 1:
                end = PairedGroups<N, 1>(s, buf, n, want, seconds, sums);
                break;
            case 2:
                end = PairedGroups<N, 2>(s, buf, n, want, seconds, sums);
                break;
            case 3:
                end = PairedGroups<N, 3>(s, buf, n, want, seconds, sums);
                break;
            case 4:
                end = PairedGroups<N, 4>(s, buf, n, want, seconds, sums);
                break;
            default:
                return false;
        }
    }
    if (end == GroupsEnd::Thick) return false;
    if (end == GroupsEnd::Done && sums.p < n && n >= 64 &&
        LastStepMayHold<N>(s, buf, n, want, sums))
        end = GroupsEnd::MayHold;
    if (end == GroupsEnd::MayHold) {
        tally->mayhold = true;
        return true;
    }
    alignas(32) uint8_t bytes[32];
    _mm256_store_si256(reinterpret_cast<__m256i*>(bytes), sums.any);
    Tallied t{linefeedmarks::Sum(sums.lfs), linefeedmarks::Sum(sums.ffs),
              linefeedmarks::Tabs(sums.tabs), 0};
    for (uint8_t b : bytes) t.any |= b;
    tally->mayhold = TailMayHold(s, buf, sums.p, n, t);
    tally->plain = !t.tabs;
    tally->high = (t.any & 0x80) != 0;
    tally->linefeeds = t.linefeeds;
    tally->formfeeds = t.formfeeds;
    return true;
}

constexpr SieveCount kSieveCountAvx2[6] = {SieveCountAvx2<1>, SieveCountAvx2<2>, SieveCountAvx2<3>,
                                           SieveCountAvx2<4>, SieveCountAvx2<5>, SieveCountAvx2<6>};

constexpr NextStart kSse2[6][2] = {{NextStartSse2<1, false>, NextStartSse2<1, true>},
                                   {NextStartSse2<2, false>, NextStartSse2<2, true>},
                                   {NextStartSse2<3, false>, NextStartSse2<3, true>},
                                   {NextStartSse2<4, false>, NextStartSse2<4, true>},
                                   {NextStartSse2<5, false>, NextStartSse2<5, true>},
                                   {NextStartSse2<6, false>, NextStartSse2<6, true>}};
constexpr NextStart kAvx2[6] = {NextStartAvx2<1, false>, NextStartAvx2<2, false>,
                                NextStartAvx2<3, false>, NextStartAvx2<4, false>,
                                NextStartAvx2<5, false>, NextStartAvx2<6, false>};
constexpr NextStart kBelowAvx2[6] = {NextStartAvx2<1, true>, NextStartAvx2<2, true>,
                                     NextStartAvx2<3, true>, NextStartAvx2<4, true>,
                                     NextStartAvx2<5, true>, NextStartAvx2<6, true>};
#endif

NextStart ScanFor(const PieceSieve& s, CellScan scan) {
    scan = CellScanFor(scan);
    if (s.count == 0) scan = CellScan::Word;
#ifdef VEXO_X86
    if (scan == CellScan::Avx2 && s.utf8)
        return s.nbelow ? kBelowAvx2[s.nbelow - 1] : NextStartTableAvx2;
    if (scan == CellScan::Avx2) return kAvx2[s.count - 1];
    if (scan == CellScan::Sse2) return kSse2[s.count - 1][s.high];
#endif
    return NextStartWord;
}

// Read as UTF-8: for each cell, the first bytes (0xC2 to 0xEF, bit b - 0xC0) of the characters
// of two and three bytes that show it among their cells; made once, from the cells the parse
// gives each character.
const std::array<uint64_t, 256>& LeadsShowing() {
    static const std::array<uint64_t, 256> table = [] {
        std::array<uint64_t, 256> leads{};
        for (char32_t cp = 0x80; cp < 0x10000; ++cp) {
            if (cp >= 0xD800 && cp < 0xE000) continue;
            uint8_t bytes[3];
            const size_t len = pc::EncodeUtf8(cp, bytes);
            const pc::Utf8Cells u = pc::Utf8CellsAt(bytes, len);
            for (int k = 0; k < u.cells.count; ++k)
                leads[u.cells.ch[k]] |= uint64_t{1} << (bytes[0] - 0xC0);
        }
        return leads;
    }();
    return table;
}

}  // namespace

bool SameRun(const CellRun& x, const CellRun& y) {
    if (x.n != y.n) return false;
    for (int k = 0; k < x.n; ++k)
        if (x.any[k] != y.any[k] || (!x.any[k] && (x.a[k] != y.a[k] || x.b[k] != y.b[k])))
            return false;
    return true;
}

PieceSieve MakePieceSieve(const CellRun& run, bool utf8) {
    PieceSieve s{};
    s.run = run;
    s.utf8 = utf8;
    s.high = utf8;
    auto add = [&s](uint8_t byte) {
        if (s.start[byte]) return;
        s.start[byte] = true;
        // Read as UTF-8 the compare scans stop at every byte from 0x80 up anyway.
        if (!(s.high && byte >= 0x80)) s.starts[s.count++] = byte;
    };
    // Read as UTF-8, a byte from 0x80 up that begins no character shows as itself too.
    for (int b = 0; b < 0x100; ++b)
        if (MayBegin(run, static_cast<uint8_t>(b))) add(static_cast<uint8_t>(b));
    if (utf8) {
        // The
        // first bytes of the characters of two and three bytes whose cells hold the first cell,
        // and every first byte of four, begin the others.
        const std::array<uint64_t, 256>& leads = LeadsShowing();
        const uint64_t mask = leads[run.a[0]] | leads[run.b[0]];
        for (int b = 0xC2; b < 0xF0; ++b)
            if (mask >> (b - 0xC0) & 1) s.start[b] = true;
        for (int b = 0xF0; b <= 0xF4; ++b) s.start[b] = true;
    }
    // A first cell that only bytes from 0x80 up give: the compare scans want one byte to
    // compare with, and one of those changes nothing.
    if (s.count == 0) s.starts[s.count++] = 0x80;
    for (int b = 0; b < 0x100; ++b)
        if (s.start[b]) s.nibbles[b >> 7][b & 15] |= static_cast<uint8_t>(1u << (b >> 4 & 7));
    if (utf8) {
        uint32_t below = 0;
        for (int b = 0; b < 0xF0; ++b) {
            if (!s.start[b]) continue;
            if (below < std::size(s.below)) s.below[below] = static_cast<uint8_t>(b);
            ++below;
        }
        // None at all: one that changes nothing, as for the compare scans.
        if (below == 0) s.below[below++] = 0xF0;
        s.nbelow = below <= std::size(s.below) ? static_cast<uint8_t>(below) : 0;
    }
    for (int b = 0; b < 0x100; ++b) {
        const ByteRule r = kByteRules[b];
        const bool high = utf8 && b >= 0x80;  // a byte of a character, whose cells it alone
                                              // does not tell
        const bool cell = r.kind == ByteClass::Ordinary || r.kind == ByteClass::Control ||
                          r.kind == ByteClass::Nul;
        s.single[b] = cell && !high;
        // A tab's first cell is its marker; a carriage return gives none.
        s.second[b] = run.n == 1 || high || r.kind == ByteClass::Return ||
                      ((cell || r.kind == ByteClass::Tab) && Accepts(run, 1, r.glyph));
    }
    return s;
}

bool PieceMayHold(const PieceSieve& s, const uint8_t* buf, uint32_t n, CellScan scan) {
    const NextStart next = ScanFor(s, scan);
    for (uint32_t p = next(s, buf, 0, n); p < n;) {
        // Read as UTF-8, the compare scans stop at every byte from 0x80 up; one that begins
        // no character with the run's first cell is passed by itself. That never passes over
        // the beginning of a character: the bytes of the one it begins, if any, are the bytes
        // from 0x80 up that follow, and each is passed in turn or looked at as it stands (a
        // byte from 0x80 to 0xBF begins no character, and at worst shows the first cell where
        // the parse would not). From a byte that begins a character, the characters are taken
        // as the parse takes them.
        if (!s.start[buf[p]]) {
            p = next(s, buf, p + 1, n);
            continue;
        }
        uint32_t length = 1;
        if (RunAt(s, buf, n, p, &length)) return true;
        p = next(s, buf, p + length, n);
    }
    return false;
}

bool SieveAndCount(const PieceSieve& s, const uint8_t* buf, uint32_t n, SieveTally* tally,
                   CellScan scan) {
    *tally = SieveTally{};
#ifdef VEXO_X86
    // The compare scans of ScanFor's AVX2 choice for a sieve read byte by byte.
    if (CellScanFor(scan) == CellScan::Avx2 && !s.utf8 && s.count > 0)
        return kSieveCountAvx2[s.count - 1](s, buf, n, tally);
#endif
    (void)s, (void)buf, (void)n, (void)scan;
    return false;
}
