#include "pc/printer_text.h"

#include <cstdint>

#include "pc/cp437.h"

namespace pc {

void EncodeForPrinter(PrinterText* text, const char* data, size_t size, std::string* out) {
    if (!text->utf8) {
        out->append(data, size);
        return;
    }
    char glyph[4];
    for (size_t i = 0; i < size; ++i) {
        const auto ch = static_cast<uint8_t>(data[i]);
        if (text->pendingcr) {
            text->pendingcr = false;
            if (ch != '\n') out->push_back('\r');
        }
        switch (ch) {
            case '\r':
                text->pendingcr = true;
                break;
            case '\n':
            case '\t':
            case '\f':
                out->push_back(static_cast<char>(ch));
                break;
            default:
                out->append(glyph, Cp437ToUtf8(ch, glyph));
        }
    }
}

}  // namespace pc
