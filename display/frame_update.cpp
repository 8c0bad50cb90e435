/*
 * Both functions draw state.view after the retrace wait; the line-number one needs statuscol set
 * beforehand.
 */
#include "display/frame_update.h"

#include "base/program_state.h"
#include "display/status_line.h"
#include "display/vga.h"
#include "view/view_moves.h"

void ShowView() {
    WaitRetraceStart();
    render(state.view);
    DrawStatusLine();
}

void ShowViewLineNumber() {
    WaitRetraceStart();
    render(state.view);
    UpdateLinePos(statuscol);
}
