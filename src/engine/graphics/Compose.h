#pragma once
#include "core/Rect.h"

namespace tolv {

class Engine;
struct Surface;

// Rebuilds CompositionBuffer inside the rectangle (none = the whole screen):
// background, lower sprites, standing pictures, upper sprites, colour filters,
// bars and number displays, text window, in that fixed order. Does not touch
// DisplayBuffer or UpdateRect.
void ComposeScreen(Engine& e, const Rect* rect);

// Marks a picture's rectangle at (x, y) in UpdateRect: its visible width and
// height, one pixel more each way.
void AddPictureRect(Engine& e, int x, int y, const Surface& picture);
// Marks sprite n's rectangle in UpdateRect.
void AddSpriteRect(Engine& e, int n);

}  // namespace tolv
