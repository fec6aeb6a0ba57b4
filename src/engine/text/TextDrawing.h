#pragma once
// Drawing the text window: cells to pixels, the window's composition,
// showing, erasing and clearing it, and texts drawn into it. Its characters
// are drawn by GlyphDrawing.h.
#include <string_view>

#include "core/Rect.h"
#include "engine/text/GlyphDrawing.h"

namespace tolv {

class Engine;
struct TextWindow;

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

// The top-left pixel of a cell (with the ruby offset while ruby is on).
Point CellToPixel(const TextWindow& w, int column, int line);

// Writes the window's background and text into CompositionBuffer over the
// area (none = the whole window).
void ComposeTextWindow(Engine& e, const Rect* area);
// Runs the window effect (windoweffect) over the rectangle.
void RunWindowEffect(Engine& e, const Rect& r);
// Puts the window on the screen with the window effect.
void ShowTextWindow(Engine& e);
// Copies a rectangle of DisplayBuffer to the screen, cut to it.
void ShowDisplayRect(Engine& e, int left, int top, int right, int bottom);
// Copies the window's rectangle from DisplayBuffer to the screen (what an
// instant statement drew).
void ShowTextArea(Engine& e);
// Takes the window off the screen, keeping its page; `always` ignores the
// erase mode (textoff, setwindow).
void EraseTextWindow(Engine& e, bool always = false);
// A new page: the cursor home, the stores cleared, the next face in force;
// the page's text buttons and the rest-of-page flag go too unless kept.
enum class PageButtons { Forget, Keep };
void ClearTextPage(Engine& e, PageButtons buttons = PageButtons::Forget);

// Where a text drawn by DrawTextString ended: the line after its last one
// (counted from the line it began on), and the most characters one of its
// lines holds, at most the column count.
struct DrawnText {
    int nextLine = 0;
    int widest = 0;
};

// Draws a text at a cell (or at pixel (-column, -line) when negative) in the
// colour, clipped to the window, wrapping at its edge.
DrawnText DrawTextString(Engine& e, std::string_view text, int column, int line, int colour);

}  // namespace tolv
