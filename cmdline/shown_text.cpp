#include "cmdline/shown_text.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "pc/pc.h"

namespace {

void AppendOctal(std::string& out, uint8_t byte) {
    out += '\\';
    out += static_cast<char>('0' + (byte >> 6));
    out += static_cast<char>('0' + ((byte >> 3) & 7));
    out += static_cast<char>('0' + (byte & 7));
}

void AppendGlyph(std::string& out, uint8_t byte) {
    char glyph[4];
    out.append(glyph, pc::Cp437ToUtf8(byte, glyph));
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
        size_t used = 0;
        const auto cp =
            n ? pc::DecodeUtf8(std::string_view(reinterpret_cast<const char*>(p), n), &used)
              : std::nullopt;
        if (!cp) {
            // A byte of no UTF-8 character: as the PC shows it, as the text's bytes are shown.
            if (byte <= 0x9F)
                AppendOctal(out, byte);
            else
                AppendGlyph(out, byte);
            ++p;
        } else if (*cp <= 0x9F) {
            AppendOctal(out, p[0]);
            AppendOctal(out, p[1]);
            p += 2;
        } else {
            // The characters the PC has stay; the others show as the status line shows them.
            if (pc::Cp437FromUnicode(*cp)) {
                out.append(reinterpret_cast<const char*>(p), n);
            } else {
                const pc::Cp437Cells cells = pc::Cp437CellsOf(*cp);
                for (uint8_t k = 0; k < cells.count; ++k) AppendGlyph(out, cells.ch[k]);
            }
            p += n;
        }
    }
    return out;
}
