#pragma once
#include "core/Rect.h"

namespace tolv {

class Engine;

// Draws the number displays (prnum) that meet the rectangle into
// CompositionBuffer: each value right-aligned in three digits, in its colour.
void DrawNumberDisplays(Engine& e, const Rect& r);

}  // namespace tolv
