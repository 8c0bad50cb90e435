#include "driver/first_screen.h"

#include "base/program_state.h"
#include "display/status_line.h"
#include "driver/input_feed.h"
#include "view/view_moves.h"

void DrawFirstScreen() {
    TView* v = state.view;
    PlaceFirstPage(v);
    render(v);
    statuscol = DrawStatusLine();  // which also places the busy spinner's cell
}
