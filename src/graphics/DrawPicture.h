#pragma once
#include "core/Rect.h"

namespace tolv {

struct Surface;

// Draws the current cell of `source` with its top-left corner at (x, y) of
// `target`, with the source's transparency mode and alpha. The clip rectangle
// (none = the whole target) is also cut to the screen, screenWidth x
// screenHeight. A current cell beyond the cell count becomes the last cell.
void DrawPicture(Surface& source, Surface& target, const Rect* clip, int x, int y, int screenWidth,
                 int screenHeight);

// Whether the pixel (x, y) of the current cell's visible area is one that
// drawing leaves out: white in the mask of an alpha picture, the key colour
// of the key modes; never in copy mode. Outside the cell counts as clear.
bool PixelTransparent(const Surface& source, int x, int y);

}  // namespace tolv
