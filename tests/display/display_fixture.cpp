#include "display_fixture.h"

#include "base/program_state.h"
#include "display/console.h"
#include "display/timer_tick.h"

namespace displaytest {

void DisplayFixture::SetUp() {
    pc::Boot(pc::Settings{.virtualclock = true}, "vexo");
    state.screen = SCREEN_GEOMETRY;
    state.oldint1c = nullptr;
    tick = TickState{};
    busycell = nullptr;
    printreq = 0;
    textattr(0x07);
}

void DisplayFixture::TearDown() {
    pc::OnFrame([](const pc::Frame&) {});
}

std::string RowText(int row) {
    std::string text;
    for (int col = 1; col <= 80; ++col) text += static_cast<char>(CharAt(col, row));
    return text;
}

uint8_t CharAt(int col, int row) {
    return pc::VideoMemory()[(row - 1) * 160 + (col - 1) * 2];
}

uint8_t AttrAt(int col, int row) {
    return pc::VideoMemory()[(row - 1) * 160 + (col - 1) * 2 + 1];
}

}  // namespace displaytest
