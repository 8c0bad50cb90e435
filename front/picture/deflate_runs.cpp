#include "front/picture/deflate_runs.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace front {
namespace {

constexpr uint32_t kAdlerBase = 65521;
constexpr uint32_t kCopyToken = 1u << 31;  // else a literal
constexpr int kLongestCopy = 258, kShortestCopy = 3, kWindow = 32768;
constexpr int kEndOfBlock = 256, kFirstLengthCode = 257;

// The length codes 257 to 285: the shortest copy each stands for, and its extra bits.
constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                      15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                      67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};

struct LengthCodes {
    uint8_t of[kLongestCopy + 1];  // copy length → its code less 257
};
constexpr LengthCodes MakeLengthCodes() {
    LengthCodes t{};
    for (int c = 0; c < 29; ++c) {
        const int end = c == 28 ? kLongestCopy + 1 : kLengthBase[c + 1];
        for (int length = kLengthBase[c]; length < end; ++length)
            t.of[length] = static_cast<uint8_t>(c);
    }
    return t;
}
constexpr LengthCodes kLengthCode = MakeLengthCodes();

int DistanceCode(uint32_t distance) {
    const uint32_t n = distance - 1;
    if (n < 4) return static_cast<int>(n);
    const int top = std::bit_width(n) - 1;
    return 2 * top + static_cast<int>((n >> (top - 1)) & 1);
}
int DistanceExtra(int code) {
    return code < 4 ? 0 : code / 2 - 1;
}
uint32_t DistanceBase(int code) {
    return code < 4 ? static_cast<uint32_t>(code) + 1 : ((2u + (code & 1)) << (code / 2 - 1)) + 1;
}

// ---- Adler-32 of runs -------------------------------------------------------------------------

AdlerPiece Joined(const AdlerPiece& a, const AdlerPiece& b) {
    return {a.length + b.length, a.sum + b.sum, a.weight + b.length * a.sum + b.weight};
}

// The stream so far, then the row.
AdlerPiece JoinedModulo(const AdlerPiece& all, const AdlerPiece& row) {
    const uint64_t length = row.length % kAdlerBase, sum = row.sum % kAdlerBase;
    return {(all.length + length) % kAdlerBase, (all.sum + sum) % kAdlerBase,
            (all.weight + length * all.sum + row.weight % kAdlerBase) % kAdlerBase};
}

// count times the unit: each copy of it adds its own weight, and its sum once for every byte
// of the copies after it.
AdlerPiece Repeated(const uint8_t* unit, int size, int count) {
    uint64_t sum = 0, weight = 0;
    for (int i = 0; i < size; ++i) {
        sum += unit[i];
        weight += uint64_t{unit[i]} * static_cast<uint64_t>(size - i);
    }
    const uint64_t n = static_cast<uint64_t>(count), k = static_cast<uint64_t>(size);
    return {n * k, n * sum, n * weight + n * (n - 1) / 2 * k * sum};
}

// ---- Tokens -----------------------------------------------------------------------------------

void Literal(DeflateRuns* d, uint8_t byte) {
    d->tokens.push_back(byte);
    ++d->literals[byte];
}

// total bytes (3 or more) copied from distance back, in copies the format allows.
void Copies(DeflateRuns* d, int total, int distance) {
    while (total > 0) {
        int n = std::min(total, kLongestCopy);
        if (total - n > 0 && total - n < kShortestCopy) n = total - kShortestCopy;
        d->tokens.push_back(kCopyToken | static_cast<uint32_t>(n) << 15 |
                            static_cast<uint32_t>(distance - 1));
        ++d->literals[kFirstLengthCode + kLengthCode.of[n]];
        ++d->distances[DistanceCode(static_cast<uint32_t>(distance))];
        total -= n;
    }
}

// ---- Huffman codes ----------------------------------------------------------------------------

constexpr int kMostSymbols = 286;

// Code lengths for n symbols used counts times, none longer than limit: a Huffman code, its
// counts flattened until it fits. At least two symbols get a code, so that the code is
// complete, as inflate wants it.
void CodeLengths(const uint32_t* counts, int n, int limit, uint8_t* lengths) {
    uint32_t weight[kMostSymbols];
    std::copy(counts, counts + n, weight);
    int used = static_cast<int>(std::count_if(weight, weight + n, [](uint32_t w) { return w; }));
    for (int s = 0; used < 2 && s < n; ++s) {
        if (weight[s] == 0) {
            weight[s] = 1;
            ++used;
        }
    }
    int leaf[kMostSymbols];  // the used symbols, lightest first
    int m = 0;
    for (int s = 0; s < n; ++s) {
        if (weight[s]) leaf[m++] = s;
    }
    std::fill(lengths, lengths + n, 0);
    for (;;) {
        std::stable_sort(leaf, leaf + m, [&](int a, int b) { return weight[a] < weight[b]; });
        // Nodes 0 to m - 1 are the leaves in that order, the joins follow as they are made,
        // lightest first: the two lightest left are at the front of the one or the other.
        uint64_t node[2 * kMostSymbols];
        int parent[2 * kMostSymbols], depth[2 * kMostSymbols];
        for (int i = 0; i < m; ++i) node[i] = weight[leaf[i]];
        int nextleaf = 0, nextjoin = m;
        auto lightest = [&](int made) {
            if (nextleaf < m && (nextjoin == made || node[nextleaf] <= node[nextjoin])) {
                return nextleaf++;
            }
            return nextjoin++;
        };
        for (int made = m; made < 2 * m - 1; ++made) {
            const int a = lightest(made), b = lightest(made);
            node[made] = node[a] + node[b];
            parent[a] = parent[b] = made;
        }
        int deepest = 0;
        depth[2 * m - 2] = 0;
        for (int i = 2 * m - 3; i >= 0; --i) {
            depth[i] = depth[parent[i]] + 1;
            if (i < m) deepest = std::max(deepest, depth[i]);
        }
        if (deepest <= limit) {
            for (int i = 0; i < m; ++i) lengths[leaf[i]] = static_cast<uint8_t>(depth[i]);
            return;
        }
        for (int i = 0; i < m; ++i) weight[leaf[i]] = (weight[leaf[i]] + 1) / 2;
    }
}

// Canonical codes for the lengths, bit-reversed: deflate sends a code's first bit first.
void CanonicalCodes(const uint8_t* lengths, int n, uint16_t* codes) {
    uint16_t count[16]{}, next[16]{};
    for (int s = 0; s < n; ++s) {
        if (lengths[s]) ++count[lengths[s]];
    }
    uint32_t code = 0;
    for (int bits = 1; bits < 16; ++bits) {
        code = (code + count[bits - 1]) << 1;
        next[bits] = static_cast<uint16_t>(code);
    }
    for (int s = 0; s < n; ++s) {
        const int length = lengths[s];
        if (!length) continue;
        uint32_t c = next[length]++, reversed = 0;
        for (int i = 0; i < length; ++i, c >>= 1) reversed = reversed << 1 | (c & 1);
        codes[s] = static_cast<uint16_t>(reversed);
    }
}

// ---- Bits ---------------------------------------------------------------------------------------

struct BitWriter {
    uint8_t* at;
    uint64_t pending = 0;
    int count = 0;
    void Put(uint32_t value, int bits) {
        pending |= uint64_t{value} << count;
        count += bits;
        if (count >= 32) {
            std::memcpy(at, &pending, 4);  // little-endian: the first bits first
            at += 4;
            pending >>= 32;
            count -= 32;
        }
    }
    void Flush() {
        for (; count > 0; count -= 8, pending >>= 8) *at++ = static_cast<uint8_t>(pending);
        count = 0;
    }
};

// The order in which the code length code's lengths are sent.
constexpr uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                          11, 4,  12, 3, 13, 2, 14, 1, 15};

}  // namespace

void StartDeflate(DeflateRuns* d) {
    d->tokens.clear();
    std::fill(std::begin(d->literals), std::end(d->literals), 0);
    std::fill(std::begin(d->distances), std::end(d->distances), 0);
    d->all = d->row = d->lastrow = {};
}

void AddRun(DeflateRuns* d, const uint8_t* unit, int size, int count) {
    if (count <= 0 || size <= 0) return;
    for (int i = 0; i < size; ++i) Literal(d, unit[i]);
    const int rest = size * (count - 1);
    if (rest >= kShortestCopy) {
        Copies(d, rest, size);
    } else {
        for (int i = 0; i < rest; ++i) Literal(d, unit[i % size]);
    }
    d->row = Joined(d->row, Repeated(unit, size, count));
}

void EndRow(DeflateRuns* d) {
    d->all = JoinedModulo(d->all, d->row);
    d->lastrow = d->row;
    d->row = {};
}

bool RepeatRow(DeflateRuns* d) {
    const uint64_t length = d->lastrow.length;
    if (length < kShortestCopy || length > kWindow) return false;
    Copies(d, static_cast<int>(length), static_cast<int>(length));
    d->all = JoinedModulo(d->all, d->lastrow);
    return true;
}

void FinishDeflate(DeflateRuns* d, std::vector<uint8_t>* out) {
    d->literals[kEndOfBlock] = 1;
    uint8_t litlengths[286], distlengths[30];
    uint16_t litcodes[286]{}, distcodes[30]{};
    CodeLengths(d->literals, 286, 15, litlengths);
    CodeLengths(d->distances, 30, 15, distlengths);
    CanonicalCodes(litlengths, 286, litcodes);
    CanonicalCodes(distlengths, 30, distcodes);

    // The two codes' lengths as one sequence, runs of them shortened (16: the last length
    // again 3 to 6 times, 17 and 18: 3 to 10 and 11 to 138 zeros).
    int hlit = 286, hdist = 30;
    while (hlit > 257 && litlengths[hlit - 1] == 0) --hlit;
    while (hdist > 1 && distlengths[hdist - 1] == 0) --hdist;
    uint8_t sequence[316];
    std::memcpy(sequence, litlengths, static_cast<size_t>(hlit));
    std::memcpy(sequence + hlit, distlengths, static_cast<size_t>(hdist));
    const int total = hlit + hdist;
    uint8_t symbols[316], extras[316];
    int nsymbols = 0;
    uint32_t clcounts[19]{};
    auto emit = [&](int symbol, int extra) {
        symbols[nsymbols] = static_cast<uint8_t>(symbol);
        extras[nsymbols++] = static_cast<uint8_t>(extra);
        ++clcounts[symbol];
    };
    for (int i = 0; i < total;) {
        const uint8_t value = sequence[i];
        int run = 1;
        while (i + run < total && sequence[i + run] == value) ++run;
        i += run;
        if (value == 0) {
            for (; run >= 11; run -= std::min(run, 138)) emit(18, std::min(run, 138) - 11);
            if (run >= 3) {
                emit(17, run - 3);
                run = 0;
            }
            for (; run > 0; --run) emit(0, 0);
        } else {
            emit(value, 0);
            for (--run; run >= 3; run -= std::min(run, 6)) emit(16, std::min(run, 6) - 3);
            for (; run > 0; --run) emit(value, 0);
        }
    }
    uint8_t cllengths[19];
    uint16_t clcodes[19]{};
    CodeLengths(clcounts, 19, 7, cllengths);
    CanonicalCodes(cllengths, 19, clcodes);
    int hclen = 19;
    while (hclen > 4 && cllengths[kCodeLengthOrder[hclen - 1]] == 0) --hclen;

    // At most 48 bits a token, the header's few hundred bytes, the stream's six.
    const size_t start = out->size();
    out->resize(start + d->tokens.size() * 6 + 1024);
    uint8_t* const begin = out->data() + start;
    begin[0] = 0x78;  // deflate, 32 KiB window
    begin[1] = 0x01;  // no dictionary; the check bits make 0x7801 a multiple of 31
    BitWriter bits{begin + 2};
    bits.Put(1, 1);  // the last block
    bits.Put(2, 2);  // with codes of its own
    bits.Put(static_cast<uint32_t>(hlit - 257), 5);
    bits.Put(static_cast<uint32_t>(hdist - 1), 5);
    bits.Put(static_cast<uint32_t>(hclen - 4), 4);
    for (int i = 0; i < hclen; ++i) bits.Put(cllengths[kCodeLengthOrder[i]], 3);
    static constexpr int kCodeLengthExtra[19] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                 0, 0, 0, 0, 0, 0, 2, 3, 7};
    for (int i = 0; i < nsymbols; ++i) {
        bits.Put(clcodes[symbols[i]], cllengths[symbols[i]]);
        if (kCodeLengthExtra[symbols[i]]) bits.Put(extras[i], kCodeLengthExtra[symbols[i]]);
    }
    for (const uint32_t token : d->tokens) {
        if (!(token & kCopyToken)) {
            bits.Put(litcodes[token], litlengths[token]);
            continue;
        }
        const uint32_t length = token >> 15 & 0x1FF, distance = (token & 0x7FFF) + 1;
        const int lc = kLengthCode.of[length];
        bits.Put(litcodes[kFirstLengthCode + lc], litlengths[kFirstLengthCode + lc]);
        if (kLengthExtra[lc]) bits.Put(length - kLengthBase[lc], kLengthExtra[lc]);
        const int dc = DistanceCode(distance);
        bits.Put(distcodes[dc], distlengths[dc]);
        if (DistanceExtra(dc)) bits.Put(distance - DistanceBase(dc), DistanceExtra(dc));
    }
    bits.Put(litcodes[kEndOfBlock], litlengths[kEndOfBlock]);
    bits.Flush();
    const uint32_t a = (1 + d->all.sum) % kAdlerBase;
    const uint32_t b =
        static_cast<uint32_t>((uint64_t{d->all.length} + d->all.weight) % kAdlerBase);
    const uint32_t adler = b << 16 | a;
    for (int shift = 24; shift >= 0; shift -= 8) *bits.at++ = static_cast<uint8_t>(adler >> shift);
    out->resize(static_cast<size_t>(bits.at - out->data()));
}

}  // namespace front
