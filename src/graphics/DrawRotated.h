#pragma once
// A picture drawn scaled and turned about its centre, for drawbg2, drawsp2
// and the plug-ins' DrawBG2 and DrawSP2.
namespace tolv {

struct Surface;

// Draws the current cell of `source` scaled by scaleX % and scaleY %, turned
// by `angle` degrees (anticlockwise on the screen), centred at (x, y) of
// `target`, with the source's alpha (none counts as 255). Copy and key
// modes with an alpha below 255 darken the picture; alpha mode blends
// through the mask (the blue byte of the pixel vw columns to the right).
// The box it covers is cut to the target; a zero scale draws nothing.
void DrawRotated(const Surface& source, Surface& target, int x, int y, int scaleX, int scaleY,
                 int angle);

}  // namespace tolv
