#include "help/print_screen.h"

#include <algorithm>

#include "base/program_state.h"
#include "display/beep_flash.h"
#include "view/view.h"

namespace {

// Printer status bits that must read not busy and selected, with no paper, I/O or time-out
// fault; acknowledge and the reserved bits say nothing about readiness.
constexpr uint8_t PRINTER_STATUS_MASK = 0xB9;
constexpr uint8_t PRINTER_READY = 0x90;

void PrintRow(char* buf, const uint8_t* cells, int32_t len) {
    if (cells == nullptr || len <= 0) {
        PrinterWrite("\r\n", 2);
        return;
    }
    const int n = static_cast<int>(std::min<int32_t>(state.screen.cols, len / 2));
    for (int i = 0; i < n; ++i) {
        const uint8_t ch = cells[2 * i];
        buf[i] = ch < 0x20 ? ' ' : static_cast<char>(ch);
    }
    buf[n] = 0;
    PrinterWrite(buf, n);
    PrinterWrite("\r\n", 2);
}

}  // namespace

void PrintScreen(uint8_t r) {
    if (!printreq) return;
    if ((BiosPrinterStatus(0) & PRINTER_STATUS_MASK) != PRINTER_READY) {
        Flash(1);
        printreq = 0;
        return;
    }
    const ScreenGeometry& g = state.screen;
    char* buf = static_cast<char*>(farmalloc(g.cols + 1u));
    if (buf == nullptr) {
        Beep(1);
        printreq = 0;
        return;
    }

    // The split area can cover no more than the whole screen.
    const int splitrows = std::min<int>(r, g.rows);
    const int viewrows = g.rows - splitrows;
    LineRef* rows = state.view != nullptr ? rowTable(state.view) : nullptr;
    for (int y = 0; y < g.rows; ++y) {
        if (y < viewrows) {
            if (rows != nullptr)
                PrintRow(buf, rows[y].text, rows[y].len);
            else
                PrintRow(buf, nullptr, 0);
        } else {
            const int k = y - viewrows;
            const uint8_t* area = MK_FP(g.vseg, static_cast<uint16_t>(k * g.vcols * 2));
            PrintRow(buf, area, 2 * g.cols);
        }
    }

    farfree(buf);
    printreq = 0;
}
