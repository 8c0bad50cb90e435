// Small helpers for building blocks from byte strings and reading their lines back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "filemem/text_block.h"

constexpr uint16_t kBlockSize = 32766;

inline std::vector<uint8_t> Bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

// The characters of a line's cells.
inline std::string Chars(LineRef ref) {
    std::string s;
    for (int32_t k = 0; k + 1 < ref.len; k += 2) s += static_cast<char>(ref.text[k]);
    return s;
}

// The attributes of a line's cells, one character per cell: 't' ordinary, 'c' control.
inline std::string Attrs(LineRef ref) {
    std::string s;
    for (int32_t k = 0; k + 1 < ref.len; k += 2)
        s += ref.text[k + 1] == TEXT_ATTR ? 't' : ref.text[k + 1] == CTRL_ATTR ? 'c' : '?';
    return s;
}

// A block parsed from bytes; the buffer is kept as large as the file memory's read buffer.
struct BlockFromBytes {
    std::vector<uint8_t> buf;
    TBlock* block = nullptr;
    BlockFromBytes(const std::string& bytes, bool last, int wrap = 0, uint16_t size = kBlockSize)
        : buf(bytes.begin(), bytes.end()) {
        if (buf.size() < size / 2u) buf.resize(size / 2u);
        block = NewTBlock(nullptr, 7, size, buf.data(), static_cast<uint16_t>(bytes.size()), last,
                          wrap);
    }
    ~BlockFromBytes() { destroy(block, 1); }
    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        for (uint32_t k = 0; k < block->nlines; ++k) out.push_back(Chars(line(block, k)));
        return out;
    }
};
