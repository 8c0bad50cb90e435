#include "cmdline/cp437_out.h"

#include <cstdarg>
#include <string>

#include "pc/cp437.h"

namespace {

void AppendUtf8(std::string* out, char32_t cp) {
    if (cp < 0x80) {
        out->push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        // The code page lies within the basic plane.
        out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

void WriteCp437(std::FILE* out, const char* text, size_t size) {
    std::string utf8;
    utf8.reserve(size);
    for (size_t i = 0; i < size; ++i) {
        const auto ch = static_cast<unsigned char>(text[i]);
        if (ch == '\n' || ch == '\r' || ch == '\t')
            utf8.push_back(static_cast<char>(ch));
        else
            AppendUtf8(&utf8, pc::kCp437[ch]);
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
