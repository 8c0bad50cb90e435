#include "cmdline/name_glyphs.h"

#include <cstdint>
#include <cstring>

#include "pc/pc.h"

namespace {

std::string InCodePage(const char* name, bool keepreplaced) {
    std::string out;
    if (name == nullptr) return out;
    const auto* p = reinterpret_cast<const uint8_t*>(name);
    size_t n = std::strlen(name);
    while (n > 0) {
        const pc::Utf8Cells c = pc::Utf8CellsAt(p, n);
        // A sequence cut short by the end of the name: its bytes as the PC shows them.
        const size_t length = c.length ? c.length : 1;
        if (c.length == 0 || (c.length == 1 && *p < 0x80)) {
            out += static_cast<char>(*p);
        } else if (c.cells.replaced && keepreplaced) {
            out.append(reinterpret_cast<const char*>(p), length);
        } else {
            out.append(reinterpret_cast<const char*>(c.cells.ch), c.cells.count);
        }
        p += length;
        n -= length;
    }
    return out;
}

}  // namespace

std::string NameGlyphs(const char* name) {
    return InCodePage(name, false);
}

std::string NameLetters(const char* name) {
    return InCodePage(name, true);
}
