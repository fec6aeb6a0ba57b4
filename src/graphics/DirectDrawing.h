#pragma once
// Drawing straight into the display picture, for the direct drawing
// commands and the plug-ins' functions alike: nothing goes through
// UpdateRect or the composition, and the next effect covers it.
#include <cstdint>

namespace tolv {

struct Surface;

// A sprite's cell and alpha as drawsp keeps them: the cell held to
// 0 ... cell count, the alpha to 0 ... 255.
void HoldCellAndAlpha(Surface& sprite, int cell, int alpha);

// drawsp / DrawSP: cell and alpha kept, then the sprite at (x, y), cut to
// the screen only.
void DrawSpriteDirect(Surface& sprite, Surface& display, int cell, int alpha, int x, int y,
                      int screenWidth, int screenHeight);

// drawsp2 / DrawSP2: the cell kept; the alpha for this draw only
// (`keepAlpha` false) or kept as well; then DrawRotated.
void DrawSpriteRotated(Surface& sprite, Surface& display, int cell, int alpha, bool keepAlpha,
                       int x, int y, int scaleX, int scaleY, int angle);

// drawbg2 / DrawBG2: the background set to copy mode, one cell, cell 0,
// alpha 255, then DrawRotated.
void DrawBackgroundRotated(Surface& background, Surface& display, int x, int y, int scaleX,
                           int scaleY, int angle);

// drawfill / DrawFill and drawclear / DrawClear: each value taken as its low
// 8 bits.
void FillDisplay(Surface& display, int screenWidth, int screenHeight, int red, int green, int blue);

}  // namespace tolv
