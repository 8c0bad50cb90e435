#include "front/terminal/screen_bounds.h"

#include "pc/machine.h"

namespace front {

std::pair<int, int> CellsTold(bool told, unsigned cols, unsigned rows) {
    if (!told || !FitsAScreen(cols, rows, MOST_SCREEN_CELLS))
        return {pc::kTextColumns, pc::kTextRows};
    return {static_cast<int>(cols), static_cast<int>(rows)};
}

std::pair<int, int> PixelsTold(bool told, unsigned width, unsigned height) {
    if (!told || !FitsAScreen(width, height, MOST_SCREEN_PIXELS)) return {0, 0};
    return {static_cast<int>(width), static_cast<int>(height)};
}

}  // namespace front
