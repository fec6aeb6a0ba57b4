#pragma once
// Drawing the text window: cells to pixels, one character through the glyph
// buffer into the screen and the page's stores, the window's composition, and
// showing, erasing and clearing it.
#include <string>
#include <string_view>
#include <vector>

#include "graphics/Rect.h"

namespace tolv {

class Engine;
struct SpriteFont;
struct Surface;
struct TextWindow;

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

// The top-left pixel of a cell (with the ruby offset while ruby is on).
Point CellToPixel(const TextWindow& w, int column, int line);

// Makes the glyph buffer's font from the current face for the window's
// size, bold and writing mode. A face that is not installed falls back to a
// Japanese face; no usable font at all is a script error.
void MakeLineFont(Engine& e);

// DrawGlyph: one character (two bytes) with its top-left at (x, y):
// rendered three times larger into GlyphBuffer, then blended.
void DrawGlyph(Engine& e, std::string_view twoBytes, int x, int y, bool instant);
// A character in `colour` (0xRRGGBB) into DisplayBuffer only, the page's
// stores untouched, its rectangle shown at once: the backlog viewer's text,
// which the next composition of the window leaves out.
void DrawGlyphOnDisplay(Engine& e, std::string_view twoBytes, int x, int y, int colour);
// The steps after rendering: the 3x3 filter, the shadows, the stores and
// DisplayBuffer, then the character's rectangle to the window unless
// `instant`. Exposed so that tests can blend a known GlyphBuffer.
void BlendGlyph(Engine& e, int x, int y, bool instant);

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
// How the backlog viewer draws: in its colour, into DisplayBuffer only,
// leaving out the characters whose cell misses the clip area.
struct BacklogInk {
    int colour = 0;  // 0xRRGGBB
    Rect clip;
};

// Ruby text over (or beside) its base from (x, y): characters of the ruby
// size in bold, spread over `blockWidth`; the page's own unless `backlog`.
void DrawRuby(Engine& e, std::string_view ruby, int x, int y, int blockWidth, int rubyWidth,
              int rubyHeight, const std::string& face, const BacklogInk* backlog = nullptr);
// Takes the window off the screen, keeping its page; `always` ignores the
// erase mode (textoff, setwindow).
void EraseTextWindow(Engine& e, bool always = false);
// A new page: the cursor home, the stores cleared, the next face in force;
// the page's text buttons and the rest-of-page flag go too unless kept.
enum class PageButtons { Forget, Keep };
void ClearTextPage(Engine& e, PageButtons buttons = PageButtons::Forget);

// The 3x3 filter of characters drawn three times larger: the coverage of
// every output pixel of a width x height area (rows from the top), each
// taking the blue bytes of the 3 x 3 block under it weighted 1-2-1 by 1-2-1.
std::vector<uint8_t> FilteredCoverage(const Surface& g, int width, int height);

// The string-picture rasteriser: one line of characters drawn into a
// 24-bit picture at (x, y) in the font given (width -1: the text window's),
// each full-width character advancing one pitch, in a glyph style (0
// anti-aliased with the one-pixel shadow, 1 plain, 2 outlined).
void DrawStringLine(Engine& e, Surface& target, std::string_view text, int x, int y, int colour,
                    const SpriteFont& font, int style);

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
