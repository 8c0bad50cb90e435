#include "help/help_panel.h"

#include "base/program_state.h"
#include "cmdline/program_options.h"
#include "display/console.h"

const char* const HelpFigure[HELP_FIGURE_LINES] = {
    "    ,    ", "   /(    ", "/\\('')_/\\", "\\__   __/", "  /   \\_ ", "  \\____/ ",
};

const char LegalNotice[] = "is free software; it never writes the files it shows.";

namespace {

// Console rows are half a display row of the split area: display row k (from 0) starts at
// console row 2k + 1.
int ConsoleRowOf(int displayrow) {
    return 2 * displayrow + 1;
}

void DrawFigureLine(int n) {
    if (n >= HELP_FIGURE_LINES) return;
    textattr(HELP_KEY_ATTR);
    gotoxy(state.screen.cols - 10, wherey());
    cprintf("%s", HelpFigure[n]);
}

// Key names and descriptions are fixed-size fields; the precision keeps a field that fills its
// array without a terminating zero from running into the next one.
void DrawEntry(const KeyEntry& e, const char* labelformat) {
    textattr(HELP_KEY_ATTR);
    cprintf(labelformat, e.keyname);
    textattr(HELP_TEXT_ATTR);
    cprintf(" %-20.20s", e.desc);
}

}  // namespace

uint8_t DrawHelpPanel(const KeyEntry* table) {
    const ScreenGeometry& g = state.screen;
    uint8_t* separator = MK_FP(g.vseg, static_cast<uint16_t>(2 * g.vcols));
    for (int x = 0; x < g.cols; ++x) {
        separator[2 * x] = 0xDF;  // upper half block
        separator[2 * x + 1] = HELP_SEPARATOR_ATTR;
    }

    textattr(HELP_KEY_ATTR);
    gotoxy(1, ConsoleRowOf(2));
    int n = 0;
    const KeyEntry* left = nullptr;
    for (const KeyEntry* e = table; e->keyname[0] != 0; ++e) {
        if (!e->inhelp) continue;
        if (left == nullptr) {
            left = e;
            continue;
        }
        DrawEntry(*left, " %9.9s");
        DrawEntry(*e, "    %9.9s");
        clreol();
        DrawFigureLine(n);
        cprintf("\r\n\r\n");
        ++n;
        left = nullptr;
    }
    // A marked row without a partner still gets its line, alone on the left.
    if (left != nullptr) {
        DrawEntry(*left, " %9.9s");
        clreol();
        DrawFigureLine(n);
        cprintf("\r\n\r\n");
        ++n;
    }

    gotoxy(1, ConsoleRowOf(n + 2));
    textattr(HELP_KEY_ATTR);
    cprintf("     Legal");
    textattr(HELP_TEXT_ATTR);
    cprintf(" %s %s", ProgramName, LegalNotice);
    textattr(HELP_BLANK_ATTR);
    clreol();
    DrawFigureLine(n);
    return static_cast<uint8_t>(n + 3);
}
