// What the fuzz targets of the block parse share: the far heap and the screen set up once (the
// header defines LLVMFuzzerInitialize), a block of each size kept from input to input, the wrap
// mode and the last-piece flag from the low bits of the input's first byte, and the piece cut
// from the bytes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "base/program_state.h"
#include "filemem/text_block.h"
#include "pc/far_heap.h"

namespace blockfuzz {

constexpr uint16_t kSizes[] = {4096, 5000, 8192, 32766};

// The block of kSizes[which] bytes, made on its first use.
inline TBlock* Block(size_t which) {
    static TBlock* blocks[std::size(kSizes)] = {};
    if (blocks[which] == nullptr) {
        uint8_t none = '\n';
        blocks[which] = NewTBlock(nullptr, 0, kSizes[which], &none, 0, false, 0);
        if (blocks[which] == nullptr) {
            std::fprintf(stderr, "no block of %u bytes\n", unsigned{kSizes[which]});
            std::abort();
        }
    }
    return blocks[which];
}

// What the low bits of the first byte choose: bits 0-1 the wrap mode (3 counting as word
// wrap), bit 2 that the piece is the file's last.
struct PieceEnd {
    int wrap;
    bool last;
};
inline PieceEnd ReadPieceEnd(uint8_t choice) {
    return {(choice & 3) == 3 ? 2 : choice & 3, (choice & 4) != 0};
}

// The piece: the bytes from rest on, cut to half the block as the file memory's read buffer
// cuts them. Exactly the piece, so that a read past its end is caught.
inline std::vector<uint8_t> Piece(const uint8_t* rest, size_t left, const TBlock* b) {
    return std::vector<uint8_t>(rest, rest + std::min<size_t>(left, b->size / 2u));
}

}  // namespace blockfuzz

// The target's start, once: the far heap the blocks come from, the screen the parse wraps to.
// A fuzz target is one file, which includes this header once.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    pc::ResetFarHeap(pc::kDefaultFarHeap);
    state.screen = SCREEN_GEOMETRY;
    return 0;
}
