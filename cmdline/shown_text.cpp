#include "cmdline/shown_text.h"

#include <cstddef>
#include <cstdint>

namespace {

void AppendOctal(std::string& out, uint8_t byte) {
    out += '\\';
    out += static_cast<char>('0' + (byte >> 6));
    out += static_cast<char>('0' + ((byte >> 3) & 7));
    out += static_cast<char>('0' + (byte & 7));
}

bool IsContinuation(uint8_t byte) {
    return (byte & 0xC0) == 0x80;
}

// Bytes of the well-formed UTF-8 sequence at p (its lead byte at least 0xC2), 0 for none.
size_t SequenceLength(const uint8_t* p) {
    const uint8_t lead = p[0];
    size_t n = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (lead > 0xF4) n = 0;
    for (size_t k = 1; k < n; ++k)
        if (!IsContinuation(p[k])) return 0;  // the NUL at the end stops this too
    return n;
}

}  // namespace

std::string ShownText(const char* text) {
    std::string out;
    if (text == nullptr) return out;
    const auto* p = reinterpret_cast<const uint8_t*>(text);
    while (*p != 0) {
        const uint8_t byte = *p;
        if (byte < 0x20 || byte == 0x7F) {
            AppendOctal(out, byte);
            ++p;
            continue;
        }
        if (byte < 0x80) {
            out += static_cast<char>(byte);
            ++p;
            continue;
        }
        const size_t n = SequenceLength(p);
        if (n == 0) {
            if (byte <= 0x9F)
                AppendOctal(out, byte);
            else
                out += static_cast<char>(byte);
            ++p;
        } else if (n == 2 && byte == 0xC2 && p[1] <= 0x9F) {
            AppendOctal(out, p[0]);
            AppendOctal(out, p[1]);
            p += 2;
        } else {
            out.append(reinterpret_cast<const char*>(p), n);
            p += n;
        }
    }
    return out;
}
