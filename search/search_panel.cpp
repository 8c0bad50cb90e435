// The panel is console rows 3 to 5, which with the viewer's 320-byte display rows stand in the
// left halves of display rows 1 and 2, just under the status line in video memory. Lowering
// the line compare therefore lifts the status line and brings the prompt and options up below
// it, with no copy of anything.
#include "search/search_panel.h"

#include "base/program_state.h"
#include "display/console.h"
#include "display/vga.h"
#include "editor/line_editor.h"
#include "pc/pc.h"
#include "search/search_command.h"
#include "search/search_options.h"
#include "search/search_state.h"

namespace {

constexpr int PROMPT_ROW = 3;
constexpr int FIELD_COLUMN = 13;
constexpr uint8_t PANEL_TEXT = 6, PANEL_BACKGROUND = 5, LABEL_COLOUR = 9, MARK_COLOUR = 1;

void DrawPanel() {
    const int cols = state.screen.cols;
    gotoxy(1, PROMPT_ROW);
    textcolor(PANEL_TEXT);
    textbackground(PANEL_BACKGROUND);
    for (int i = 0; i < 3 * cols; ++i) cprintf(" ");
    gotoxy(1, PROMPT_ROW);
    textcolor(LABEL_COLOUR);
    cprintf("search for:");
    gotoxy(cols, PROMPT_ROW);
    textcolor(MARK_COLOUR);
    cprintf("%c", 0x17);
    gotoxy(FIELD_COLUMN, PROMPT_ROW);
    DrawSearchOptions();
}

// The panel's three rows slide up over the text and back, three scan lines a frame.
constexpr int SLIDE_STEP = 3;

int ShownSplit() {
    return state.screen.scanlines - 3 * state.screen.cellh - 1;
}

int NormalSplit() {
    return state.screen.scanlines - state.statusheight - 1;
}

void SlideIn() {
    SlideSplit(NormalSplit(), ShownSplit(), SLIDE_STEP);
}

void SlideOut() {
    SlideSplit(ShownSplit(), NormalSplit(), SLIDE_STEP);
}

}  // namespace

void PromptForSearch() {
    DrawPanel();
    SlideIn();
    farfree(SearchPattern);
    SearchPattern = nullptr;
    char allowed[0x100 - 0x20 + 1];
    for (int ch = 0x20; ch <= 0xFF; ++ch) allowed[ch - 0x20] = static_cast<char>(ch);
    allowed[0x100 - 0x20] = 0;
    textcolor(PANEL_TEXT);
    SearchPattern = Eingabe(static_cast<uint8_t>(state.screen.cols - 14), allowed, state.history,
                            "cwarsCWARS", ToggleSearchOption, 1);
    SlideOut();
}
