#pragma once
// Drawing characters: the font chosen for the window's face and size, one
// character rendered three times larger into the glyph buffer, filtered and
// blended into the screen and the page's stores; ruby; string pictures.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Rect.h"

namespace tolv {

class Engine;
struct SpriteFont;
struct Surface;
struct TextWindow;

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

// The pieces the text window's own drawing shares.

// The font file of a face ("@" of vertical faces left out).
std::string FileOfFace(Engine& e, const std::string& face);
// The glyph buffer made large enough for three times the font size.
void EnsureGlyphBuffer(Engine& e);
// Darkens a screen pixel by the coverage: M(byte, 255 - k).
void Darken(uint8_t* p, unsigned k);
// Where a character's blend goes: the page's (the text colour, into
// DisplayBuffer and the page's stores) or the backlog viewer's (a colour of
// its own, into DisplayBuffer only, so that composing again takes it away).
struct Ink {
    int colour = 0;  // 0xRRGGBB
    bool pageStores = true;
};
Ink PageInk(const TextWindow& w);
// Blends a character's coverage (font width x font height, rows from the top).
void BlendCoverage(Engine& e, const std::vector<uint8_t>& k, int x, int y, bool instant,
                   const Ink& ink);
// A character's coverage: rendered and filtered the first time, then kept by
// the renderer for its font (the same bytes every time).
const std::vector<uint8_t>& CharacterCoverage(Engine& e, std::string_view chars);
// Styles 1 and 2 of glyphs: plain text in `ink`, or the same over a
// one-pixel black outline, drawn with the current font straight into a
// 24-bit picture (clipped to it) with the cell's top-left at (x, y).
void DrawPlainText(Engine& e, Surface& target, std::string_view chars, int x, int y,
                   const uint8_t ink[3], bool outlined);

}  // namespace tolv
