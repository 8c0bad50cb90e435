#include "cmdline/cp437_out.h"

#include <cstdarg>
#include <string>

#include "pc/pc.h"

void WriteCp437(std::FILE* out, const char* text, size_t size) {
    std::string utf8;
    utf8.reserve(size);
    char glyph[4];
    for (size_t i = 0; i < size; ++i) {
        const auto ch = static_cast<unsigned char>(text[i]);
        if (ch == '\n' || ch == '\r' || ch == '\t')
            utf8.push_back(static_cast<char>(ch));
        else
            utf8.append(glyph, pc::Cp437ToUtf8(ch, glyph));
    }
    std::fwrite(utf8.data(), 1, utf8.size(), out);
}

int Cp437Printf(std::FILE* out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (n > 0) {
        std::string text(static_cast<size_t>(n) + 1, '\0');
        std::vsnprintf(text.data(), text.size(), format, again);
        WriteCp437(out, text.data(), static_cast<size_t>(n));
    }
    va_end(again);
    return n;
}
