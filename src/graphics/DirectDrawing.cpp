/*
 * Sets a surface's cell, alpha or mode and hands it to DrawPicture or DrawRotated, or fills the
 * display with one colour; the settings stay in the surface, except an alpha that
 * DrawSpriteRotated is told not to keep.
 */
#include "graphics/DirectDrawing.h"

#include <algorithm>

#include "core/Surface.h"
#include "graphics/DrawPicture.h"
#include "graphics/DrawRotated.h"

namespace tolv {

void HoldCellAndAlpha(Surface& s, int cell, int alpha) {
    // The upper bound is the count, not the last cell: with 4 cells, 9 is held as 4, which
    // DrawPicture then turns into 3.
    s.currentCell = std::clamp(cell, 0, std::max(s.cellCount, 0));
    // A negative alpha becomes 0 here, not "none".
    s.alpha = std::clamp(alpha, 0, 255);
}

void DrawSpriteDirect(Surface& sprite, Surface& display, int cell, int alpha, int x, int y,
                      int screenWidth, int screenHeight) {
    HoldCellAndAlpha(sprite, cell, alpha);
    DrawPicture(sprite, display, nullptr, x, y, screenWidth, screenHeight);
}

void DrawSpriteRotated(Surface& sprite, Surface& display, int cell, int alpha, bool keepAlpha,
                       int x, int y, int scaleX, int scaleY, int angle) {
    // Must be read before HoldCellAndAlpha overwrites it.
    const int before = sprite.alpha;
    HoldCellAndAlpha(sprite, cell, alpha);
    DrawRotated(sprite, display, x, y, scaleX, scaleY, angle);
    if (!keepAlpha) sprite.alpha = before;
}

void DrawBackgroundRotated(Surface& background, Surface& display, int x, int y, int scaleX,
                           int scaleY, int angle) {
    background.mode = TransparencyMode::Copy;
    background.cellCount = 1;
    background.currentCell = 0;
    background.alpha = 255;
    DrawRotated(background, display, x, y, scaleX, scaleY, angle);
}

void FillDisplay(Surface& display, int screenWidth, int screenHeight, int red, int green,
                 int blue) {
    // Masking keeps a value out of its neighbour's bits: 256 counts as 0, -1 as 255.
    const uint32_t rgb = (static_cast<uint32_t>(red) & 0xFF) << 16 |
                         (static_cast<uint32_t>(green) & 0xFF) << 8 |
                         (static_cast<uint32_t>(blue) & 0xFF);
    display.Fill(0, 0, screenWidth, screenHeight, rgb);
}

}  // namespace tolv
