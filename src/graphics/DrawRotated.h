#pragma once
// Pictures drawn through a mapping about their centre: scaled and turned
// (drawbg2, drawsp2, the plug-ins' DrawBG2 and DrawSP2) or through a 2 x 2
// matrix (drawsp3). Each visits only the box the picture can cover, cut to
// the target, and steps through the source in 16.16 fixed point: nearest
// pixel, no floating point in the pixel loop.
namespace tolv {

struct Surface;

// Draws the current cell of `source` scaled by scaleX % and scaleY %, turned
// by `angle` degrees (anticlockwise on the screen), centred at (x, y) of
// `target`, with the source's alpha (none counts as 255). Copy and key
// modes with an alpha below 255 darken the picture; alpha mode blends
// through the mask (the blue byte of the pixel vw columns to the right).
// A zero scale, and an 8-bit picture in alpha mode, draw nothing.
void DrawRotated(const Surface& source, Surface& target, int x, int y, int scaleX, int scaleY,
                 int angle);

// Draws the current cell of `source`, taken as an alpha picture, through
// the matrix (a, b; c, d) in thousandths, centred at (x, y) of `target`. A
// matrix whose determinant is nearly 0 draws nothing.
void DrawAffine(const Surface& source, Surface& target, int x, int y, int a, int b, int c, int d);

}  // namespace tolv
