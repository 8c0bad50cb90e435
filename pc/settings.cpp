#include "pc/settings.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "pc/far_heap.h"

namespace pc {

namespace {

Settings current;

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

size_t ParseSize(const char* name, const std::string& v) {
    constexpr const char* kExpected = "a number of bytes, optionally with k, m or g (such as 40k)";
    size_t i = 0;
    unsigned long long n = 0;
    while (i < v.size() && v[i] >= '0' && v[i] <= '9') {
        unsigned digit = static_cast<unsigned>(v[i] - '0');
        if (n > (~0ull - digit) / 10) RefuseSetting(name, v, kExpected);
        n = n * 10 + digit;
        ++i;
    }
    if (i == 0) RefuseSetting(name, v, kExpected);
    unsigned shift = 0;
    if (i < v.size()) {
        switch (v[i]) {
            case 'k':
            case 'K':
                shift = 10;
                break;
            case 'm':
            case 'M':
                shift = 20;
                break;
            case 'g':
            case 'G':
                shift = 30;
                break;
            default:
                RefuseSetting(name, v, kExpected);
        }
        ++i;
    }
    if (i != v.size()) RefuseSetting(name, v, kExpected);
    constexpr unsigned long long kMax = 1ull << 40;
    if (n == 0 || n > (kMax >> shift)) RefuseSetting(name, v, "between 1 byte and 1024g");
    return static_cast<size_t>(n << shift);
}

bool ParsePrinterText(const std::string& v) {
    if (v.empty() || v == "utf8") return true;
    if (v == "cp437") return false;
    RefuseSetting("VEXO_PRINTER_TEXT", v,
                  "utf8 (UTF-8 text with LF line ends) or cp437 (the PC's bytes with CR LF)");
}

}  // namespace

void RefuseSetting(const char* name, const std::string& value, const char* expected) {
    std::fprintf(stderr, "vexo: %s=\"%s\" is not valid: %s\n", name, value.c_str(), expected);
    std::exit(1);
}

const Settings& CurrentSettings() {
    return current;
}

void SetCurrentSettings(const Settings& settings) {
    current = settings;
}

Settings SettingsFromEnvironment() {
    Settings s;
    std::string heap = Env("VEXO_FARHEAP");
    s.farheap = heap.empty() ? kDefaultFarHeap : ParseSize("VEXO_FARHEAP", heap);
    s.printer = Env("VEXO_PRINTER");
    s.printerutf8 = ParsePrinterText(Env("VEXO_PRINTER_TEXT"));
    std::string templimit = Env("VEXO_TEMPLIMIT");
    s.templimit = templimit.empty() ? 0 : ParseSize("VEXO_TEMPLIMIT", templimit);
    return s;
}

}  // namespace pc
