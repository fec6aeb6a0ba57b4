#pragma once
#include "graphics/Rect.h"

namespace tolv {

struct Surface;

// Draws the current cell of `source` with its top-left corner at (x, y) of
// `target`, with the source's transparency mode and alpha. The clip rectangle
// (none = the whole target) is also cut to the screen, screenWidth x
// screenHeight. A current cell beyond the cell count becomes the last cell.
void DrawPicture(Surface& source, Surface& target, const Rect* clip, int x, int y, int screenWidth,
                 int screenHeight);

}  // namespace tolv
