// The zlib stream written from runs and repeated rows, inflated again by zlib (which checks its
// codes and its Adler-32) and held against the bytes it stands for.
#include "front/picture/deflate_runs.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

// What a stream is made of: a run (unit, count), the end of a row, or the last row again.
struct Step {
    enum Kind { Run, EndOfRow, Repeat } kind;
    std::vector<uint8_t> unit;
    int count = 0;
};

Step Runs(std::vector<uint8_t> unit, int count) {
    return {Step::Run, std::move(unit), count};
}
const Step kEnd{Step::EndOfRow, {}, 0}, kRepeat{Step::Repeat, {}, 0};

// Writes the steps, and the bytes they stand for beside them.
std::vector<uint8_t> Deflate(const std::vector<Step>& steps, std::vector<uint8_t>* plain) {
    front::DeflateRuns d;
    front::StartDeflate(&d);
    std::vector<uint8_t> row, last;
    for (const Step& s : steps) {
        switch (s.kind) {
            case Step::Run:
                front::AddRun(&d, s.unit.data(), static_cast<int>(s.unit.size()), s.count);
                for (int i = 0; i < s.count; ++i)
                    row.insert(row.end(), s.unit.begin(), s.unit.end());
                break;
            case Step::EndOfRow:
                front::EndRow(&d);
                plain->insert(plain->end(), row.begin(), row.end());
                last = row;
                row.clear();
                break;
            case Step::Repeat:
                if (front::RepeatRow(&d)) plain->insert(plain->end(), last.begin(), last.end());
                break;
        }
    }
    std::vector<uint8_t> packed;
    front::FinishDeflate(&d, &packed);
    return packed;
}

std::vector<uint8_t> Inflate(const std::vector<uint8_t>& packed, size_t size, int* result) {
    std::vector<uint8_t> out(size + 16);
    uLongf length = out.size();
    *result = uncompress(out.data(), &length, packed.data(), packed.size());
    out.resize(length);
    return out;
}

TEST(DeflateRuns, InflatesToTheBytesOfItsRunsAndRows) {
    const std::vector<uint8_t> grey{170}, black{0}, cyan{0, 170, 170}, white{255, 255, 255},
        pair{7, 9}, four{1, 2, 3, 4};
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"one byte", {Runs(grey, 1), kEnd}},
        {"runs too short for a copy, and just long enough",
         {Runs(grey, 2), Runs(black, 3), Runs(grey, 4), Runs(pair, 2), kEnd}},
        // A copy is 3 to 258 bytes: the lengths around the edges of one and of two.
        {"long runs split into copies",
         {Runs(grey, 258), Runs(black, 259), Runs(grey, 260), Runs(black, 261), Runs(grey, 262),
          Runs(black, 517), Runs(grey, 10000), kEnd}},
        {"pixels of three bytes",
         {Runs(cyan, 1), Runs(white, 2), Runs(cyan, 87), Runs(white, 700), kEnd}},
        {"units of four", {Runs(four, 1), Runs(four, 2), Runs(four, 100), kEnd}},
        {"rows repeated",
         {Runs(black, 1), Runs(grey, 719), kEnd, kRepeat, kRepeat, Runs(black, 1440), kEnd, kRepeat,
          Runs(cyan, 3), kEnd, kRepeat}},
        // 32 KiB back is as far as a copy reaches; a longer row is not repeated.
        {"rows at the window's edge",
         {Runs(grey, 32768), kEnd, kRepeat, Runs(black, 32769), kEnd, kRepeat, Runs(grey, 2), kEnd,
          kRepeat}},
        {"nothing", {}},
        {"an empty row", {kEnd, kRepeat}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> plain;
        const std::vector<uint8_t> packed = Deflate(c.steps, &plain);
        int result = 0;
        const std::vector<uint8_t> inflated = Inflate(packed, plain.size(), &result);
        EXPECT_EQ(result, Z_OK) << c.name;
        EXPECT_TRUE(inflated == plain)
            << c.name << ": " << inflated.size() << " bytes, not " << plain.size();
    }
}

// Streams of many shapes at once: runs of every length up to a few copies long, of units of one
// to four bytes, rows repeated or not, byte values from a few to all 256 (so that the codes are
// short or long, few or many).
TEST(DeflateRuns, InflatesStreamsOfEveryShape) {
    std::mt19937 random(17);
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    int wrong = 0;
    for (int stream = 0; stream < 300; ++stream) {
        const int values = 1 + below(256);
        std::vector<Step> steps;
        for (int rows = below(12); rows > 0; --rows) {
            for (int runs = below(60); runs > 0; --runs) {
                std::vector<uint8_t> unit(static_cast<size_t>(1 + below(4)));
                for (uint8_t& byte : unit) byte = static_cast<uint8_t>(below(values));
                steps.push_back(Runs(unit, 1 + below(below(2) ? 6 : 800)));
            }
            steps.push_back(kEnd);
            for (int again = below(3); again > 0; --again) steps.push_back(kRepeat);
        }
        std::vector<uint8_t> plain;
        const std::vector<uint8_t> packed = Deflate(steps, &plain);
        int result = 0;
        const bool same = Inflate(packed, plain.size(), &result) == plain;
        if (result != Z_OK || !same) {
            ADD_FAILURE() << "stream " << stream << ": zlib says " << result << ", "
                          << (same ? "the bytes are right" : "the bytes differ");
            if (++wrong == 5) break;
        }
    }
}

// Byte values used a little more often than the Fibonacci numbers say (each one time more than
// the two before it together): a Huffman code for that is as many bits deep as there are
// values, past the 15 bits a code may have.
TEST(DeflateRuns, CodesStayWithinTheirLongestLength) {
    std::vector<Step> steps;
    uint32_t uses = 1, next = 1;
    for (int v = 0; v < 20; ++v) {
        for (uint32_t i = 0; i < uses; ++i) steps.push_back(Runs({static_cast<uint8_t>(v)}, 1));
        const uint32_t after = uses + next + 1;
        uses = next;
        next = after;
    }
    steps.push_back(kEnd);
    std::vector<uint8_t> plain;
    const std::vector<uint8_t> packed = Deflate(steps, &plain);
    int result = 0;
    EXPECT_TRUE(Inflate(packed, plain.size(), &result) == plain);
    EXPECT_EQ(result, Z_OK);
}

// The runs cost what the runs are, not what their bytes are: a screen of long runs, a byte or a
// few for each.
TEST(DeflateRuns, RunsAndRepeatsCostLittle) {
    std::vector<Step> steps;
    for (int row = 0; row < 400; ++row) {
        for (int x = 0; x < 80; ++x)
            steps.push_back(Runs({static_cast<uint8_t>((x + row) % 7)}, 18));
        steps.push_back(kEnd);
        steps.push_back(kRepeat);
    }
    std::vector<uint8_t> plain;
    const std::vector<uint8_t> packed = Deflate(steps, &plain);
    EXPECT_EQ(plain.size(), 400u * 2 * 1440);
    EXPECT_LT(packed.size(), 400u * 80 * 2) << "at most two bytes a run";
    int result = 0;
    EXPECT_TRUE(Inflate(packed, plain.size(), &result) == plain);
}

}  // namespace
