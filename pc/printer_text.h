// What the printer writes of the bytes it is sent: the PC's code page 437 bytes with CR LF line
// ends as they come (for a real DOS printer), or the same text as UTF-8 with LF line ends (what
// a Linux file or print queue expects).
#pragma once

#include <cstddef>
#include <string>

namespace pc {

struct PrinterText {
    bool utf8;       // UTF-8 with LF; else the bytes as they come
    bool pendingcr;  // a CR came last: a line end if an LF follows (the viewer always sends one)
};

// Appends to out what the printer writes for data.
void EncodeForPrinter(PrinterText* text, const char* data, size_t size, std::string* out);

}  // namespace pc
