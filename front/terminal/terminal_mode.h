// How the terminal display shows the screen (VEXO_TERMINAL): as pictures of the frame (the
// kitty graphics protocol or sixel) or as cells. Auto asks the terminal what it can show;
// Pictures takes whichever picture protocol the terminal answers to (sixel when it answers to
// none).
#pragma once

namespace front {

enum class TerminalMode { Auto, Pictures, Kitty, Sixel, Cells };

}  // namespace front
