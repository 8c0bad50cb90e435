#include "display/title_screen.h"

#include <cstring>

#include "base/program_state.h"
#include "display/console.h"
#include "display/copper.h"
#include "display/palette.h"
#include "display/title_image.h"
#include "display/vga.h"
#include "pc/pc.h"

namespace {

constexpr uint8_t kTitleBorder = 20;  // the DAC entry that the title palette holds black

uint8_t* Page(int page) {
    return MK_FP(state.screen.vseg, static_cast<uint16_t>(page * state.screen.pagesize));
}

int RowBytes() {
    return state.screen.cols * 2;
}

// When the cursor was on one of the last two rows, the user's screen comes back scrolled up by
// two rows, as DOS will scroll it for its next prompt.
bool ScrollsUp() {
    return state.savedy > state.screen.rows - 2;
}

void CopyScrolledScreen(uint8_t* page) {
    const int rowbytes = RowBytes();
    std::memcpy(page, state.savedscreen + 2 * rowbytes,
                static_cast<size_t>(state.screen.rows - 2) * rowbytes);
}

void DrawTitle() {
    const int firstrow = (state.screen.rows - 25) / 2 + 1;
    std::memcpy(Page(0) + (firstrow - 1) * RowBytes(), TITLE_IMAGE, sizeof TITLE_IMAGE);
    gotoxy(1, 1);
}

// Page 1 holds the user's screen as it will stand when the program has ended, for the title to
// slide away from.
void PrepareFinalScreen() {
    uint8_t* page1 = Page(1);
    if (!ScrollsUp()) {
        std::memcpy(page1, state.savedscreen, state.screen.pagesize);
        return;
    }
    CopyScrolledScreen(page1);
    const int rowbytes = RowBytes();
    const uint8_t attr = Page(0)[22 * rowbytes + (state.screen.cols - 1) * 2 + 1];
    uint8_t* blank = page1 + (state.screen.rows - 2) * rowbytes;
    for (int i = 0; i < 2 * state.screen.cols; ++i) {
        blank[2 * i] = ' ';
        blank[2 * i + 1] = attr;
    }
}

void GrowBar(uint16_t& position, uint16_t& size) {
    CopperInit(size);
    do {
        CopperDraw(position);
        ++size;
        CopperInit(size);
        if (size % 2 == 0) --position;
    } while (size != 90);
}

void BounceUntilKey(uint16_t& position) {
    int step = 2;
    do {
        CopperDraw(position);
        position = static_cast<uint16_t>(position + step);
        if (position > 190)
            step = -2;
        else if (position <= 6)
            step = 2;
    } while (!kbhit());
}

void ShrinkBar(uint16_t& position, uint16_t& size) {
    do {
        CopperDraw(position);
        --size;
        CopperInit(size);
        if (size % 2 == 0) ++position;
    } while (size != 5);
}

void SlideAway() {
    const int cellh = state.screen.cellh;
    for (int i = 0; i < state.screen.scanlines; i += 4) {
        WaitNoRetrace();
        SetStartAddress(static_cast<uint16_t>((i / cellh) * state.screen.cols));
        WaitRetrace();
        SetPresetRowScan(static_cast<uint8_t>(i % cellh));
    }
}

void ConsumeKey() {
    // The whole key, an extended one's scan code too.
    if (getch() == 0) getch();
}

}  // namespace

void TitleScreen() {
    uint8_t titlepal[768];
    std::memcpy(titlepal, defpal, sizeof titlepal);
    std::memset(titlepal + 3 * kTitleBorder, 0, 3);

    ReadDac();
    FadeOut(-2);

    clrscr();
    SetOverscan(kTitleBorder);
    DrawTitle();
    PrepareFinalScreen();
    FadeIn(titlepal, -2);

    uint16_t position = 53;
    uint16_t size = 5;
    GrowBar(position, size);
    for (int frame = 0; frame < 70; ++frame) CopperDraw(position);
    BounceUntilKey(position);
    ConsumeKey();
    ShrinkBar(position, size);

    gotoxy(1, 1);
    SlideAway();
    SetOverscan(0);
    std::memcpy(state.pal, state.savedpal, sizeof state.pal);
    WriteDac();

    if (ScrollsUp()) {
        CopyScrolledScreen(Page(0));
        gotoxy(state.savedx, state.savedy - 2);
    } else {
        std::memcpy(Page(0), state.savedscreen, state.screen.pagesize);
        gotoxy(state.savedx, state.savedy);
    }
    SetStartAddress(0);
    SetPresetRowScan(0);
}
