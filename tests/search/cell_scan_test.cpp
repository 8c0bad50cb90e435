// The character scans, both widths, against plain loops over the cells: forwards and
// backwards, one character or a pair some cells apart. The attribute bytes hold the characters
// looked for, and each buffer ends where the scan may stop reading, so a scan that took an
// attribute for a character or read past its cells is caught (the latter by the sanitizer build).
#include "search/cell_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

class CellScanWidth : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (GetParam() && !CellScanAvailable(CellScan::Avx2)) GTEST_SKIP() << "no AVX2 here";
    }
    CellScan Width() const { return GetParam() ? CellScan::Avx2 : CellScan::Sse2; }
};

INSTANTIATE_TEST_SUITE_P(ScanWidth, CellScanWidth, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& width) {
                             return std::string(width.param ? "wide" : "narrow");
                         });

bool Either(uint8_t ch, uint8_t a, uint8_t b) {
    return ch == a || ch == b;
}

// Cell indexes, or -1 for none.
long PlainFirst(const std::vector<uint8_t>& c, long n, uint8_t a, uint8_t b) {
    for (long k = 0; k < n; ++k)
        if (Either(c[2 * k], a, b)) return k;
    return -1;
}
long PlainLast(const std::vector<uint8_t>& c, long n, uint8_t a, uint8_t b) {
    for (long k = n - 1; k >= 0; --k)
        if (Either(c[2 * k], a, b)) return k;
    return -1;
}
long PlainPair(const std::vector<uint8_t>& c, long n, uint8_t a1, uint8_t b1, uint8_t a2,
               uint8_t b2, long apart, bool last) {
    for (long i = 0; i < n; ++i) {
        const long k = last ? n - 1 - i : i;
        if (Either(c[2 * k], a1, b1) && Either(c[2 * (k + apart)], a2, b2)) return k;
    }
    return -1;
}

long Index(const uint8_t* got, const std::vector<uint8_t>& c, long n) {
    const uint8_t* base = c.data();
    if (got == base + 2 * n) return -1;
    EXPECT_EQ((got - base) % 2, 0) << "a scan stopped on an attribute byte";
    return (got - base) / 2;
}

TEST_P(CellScanWidth, AgreesWithPlainLoops) {
    std::mt19937 rng(18);
    const std::string alphabet = "abcxyzXZ ";
    auto pick = [&] { return static_cast<uint8_t>(alphabet[rng() % alphabet.size()]); };
    int hits = 0;
    for (int round = 0; round < 40000; ++round) {
        // Lengths around the vector widths and their multiples, and some long runs.
        const long n =
            round % 20 == 0 ? static_cast<long>(rng() % 400) : static_cast<long>(rng() % 70);
        const long apart = 1 + static_cast<long>(rng() % (round % 3 == 0 ? 70 : 4));
        const uint8_t a1 = pick(), b1 = rng() % 2 ? a1 : pick(), a2 = pick(), b2 = pick();
        // The cells the pair scan may read: n candidates and apart cells after the last one.
        std::vector<uint8_t> c(static_cast<size_t>(2 * (n + apart)));
        for (size_t k = 0; k < c.size(); k += 2) {
            // Mostly cells that are not looked for, so that hits are few and far into the run.
            c[k] = rng() % 8 == 0 ? pick() : static_cast<uint8_t>('m');
            c[k + 1] = rng() % 2 ? a1 : a2;
        }
        const uint8_t* begin = c.data();
        const uint8_t* end = begin + 2 * n;
        std::vector<uint8_t> only(c.begin(), c.begin() + 2 * n);  // ends where the run ends
        const uint8_t* obegin = only.data();
        const uint8_t* oend = obegin + 2 * n;
        const std::string what = "round " + std::to_string(round) + " n " + std::to_string(n) +
                                 " apart " + std::to_string(apart);

        const long first = PlainFirst(only, n, a1, b1);
        ASSERT_EQ(Index(FindCellChar(obegin, oend, a1, b1, Width()), only, n), first) << what;
        ASSERT_EQ(Index(FindLastCellChar(obegin, oend, a1, b1, Width()), only, n),
                  PlainLast(only, n, a1, b1))
            << what;
        const long pair = PlainPair(c, n, a1, b1, a2, b2, apart, false);
        ASSERT_EQ(Index(FindCellPairApart(begin, end, a1, b1, a2, b2, static_cast<uint32_t>(apart),
                                          Width()),
                        c, n),
                  pair)
            << what;
        ASSERT_EQ(Index(FindLastCellPairApart(begin, end, a1, b1, a2, b2,
                                              static_cast<uint32_t>(apart), Width()),
                        c, n),
                  PlainPair(c, n, a1, b1, a2, b2, apart, true))
            << what;
        if (apart == 1) {
            ASSERT_EQ(Index(FindCellPair(begin, end, a1, b1, a2, b2, Width()), c, n), pair) << what;
        }
        hits += first >= 0;
        hits += pair >= 0;
    }
    EXPECT_GT(hits, 10000);  // the draw has hits, not only misses
}

}  // namespace
