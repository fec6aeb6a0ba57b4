/*
 * Renders a page of text into a sprite surface with one cell per colour. RenderTextPage checks the
 * size, has LayOutPage split the text into lines once, and hands MakeColourCells a callback that
 * draws those lines in a given colour. MakeColourCells calls it once for the mask and once per
 * colour, and marks the surface as an alpha sprite.
 */
#include "engine/text/TextSprite.h"

#include <string>

#include "core/ShiftJis.h"
#include "core/Surface.h"
#include "engine/Engine.h"
#include "engine/text/TextDrawing.h"
#include "graphics/ImageDecoders.h"

namespace tolv {

// Each cell is a picture half followed by a mask half. With a cell width of 100 and three colours
// the surface is 600 wide; the second colour's picture starts at 200 and its mask at 300.
void MakeColourCells(Surface& s, int cellWidth, int cellHeight, const std::vector<int>& colours,
                     const std::function<void(Surface&, int, int)>& draw) {
    const int n = static_cast<int>(colours.size());
    const int d = cellWidth;
    s.Create(2 * d * n, cellHeight);
    Surface mask;
    mask.Create(d, cellHeight);
    // The shape does not depend on the colour, so one rendering in white serves as the coverage
    // for all cells.
    draw(mask, 0, 0xFFFFFF);
    for (int j = 0; j < n; ++j) {
        draw(s, 2 * d * j, colours[static_cast<size_t>(j)]);
        for (int y = 0; y < cellHeight; ++y) {
            const uint8_t* m = mask.Row(y);
            uint8_t* out = s.Row(y) + (2 * d * j + d) * 3;
            // The mask is stored inverted: full white text becomes 0 and black ground 255. Writing
            // it after the picture also overwrites anything drawn past the picture half.
            for (int b = 0; b < d * 3; ++b)
                out[b] = static_cast<uint8_t>(255 - m[b]);
        }
    }
    s.cellCount = n;
    s.cellWait = 16777215;  // cells chosen by the script, never animated
    s.animationMode = 3;
    s.mode = TransparencyMode::Alpha;
    s.premultiplied = true;
}

namespace {

// The page's lines: a line feed ends one, and a line is full at the last
// column, taking along the characters that may not begin the next line.
std::vector<std::string_view> LayOutPage(const Engine& e, std::string_view text,
                                         const TextPageGeometry& g) {
    std::vector<std::string_view> lines;
    size_t start = 0, i = 0;
    int halfColumns = 0;
    auto endLine = [&](size_t end, size_t next) {
        // The lines are views into the caller's text, which must outlive them.
        lines.push_back(text.substr(start, end - start));
        start = i = next;
        halfColumns = 0;
    };
    while (i < text.size() && static_cast<int>(lines.size()) < g.lines) {
        if (text[i] == '\n') {
            endLine(i, i + 1);
            continue;
        }
        const bool pair = IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size();
        i += pair ? 2 : 1;
        // Widths are counted in halves, so 20 pairs or 40 single bytes both fill 20 columns. A
        // lead byte at the very end has no partner and counts as a single.
        halfColumns += pair ? 2 : 1;
        const int m = e.defs.kinsoku.Count(TwoByteCharactersAhead(text, i));
        // A full line followed by a line feed is left for the line feed to end, otherwise an empty
        // line would appear between them.
        if (i < text.size() && text[i] != '\n' && halfColumns / 2 + m >= g.columns) endLine(i, i);
    }
    // Takes the unfinished last line; text beyond the page's line count is dropped.
    if (start < text.size() && static_cast<int>(lines.size()) < g.lines)
        lines.push_back(text.substr(start));
    return lines;
}

}  // namespace

bool RenderTextPage(Engine& e, std::string_view text, const TextPageGeometry& g,
                    std::vector<int> colours, Surface& s) {
    if (colours.empty()) colours.push_back(0xFFFFFF);
    // Worked out in 64 bits and checked before the casts to int below. 20 columns at a pitch of 24
    // make a cell 480 wide, and three colours a surface of 2880. On failure s is left untouched.
    const int64_t cellWidth = int64_t{g.columns} * g.pitchX;
    const int64_t cellHeight = int64_t{g.lines} * g.pitchY;
    const int64_t wholeWidth = 2 * cellWidth * static_cast<int64_t>(colours.size());
    if (cellWidth < 1 || cellHeight < 1 || wholeWidth > kMaxPictureSide ||
        cellHeight > kMaxPictureSide || g.fontWidth < 1 || g.fontHeight < 1) {
        return false;
    }
    SpriteFont font;
    font.face = e.play.textWindow.currentFace;
    font.width = g.fontWidth;
    font.height = g.fontHeight;
    font.pitchX = g.pitchX;
    font.pitchY = g.pitchY;
    font.bold = g.bold;
    font.shadow = g.shadow;
    const int style = e.play.textWindow.glyphStyle;
    const std::vector<std::string_view> lines = LayOutPage(e, text, g);
    MakeColourCells(s, static_cast<int>(cellWidth), static_cast<int>(cellHeight), colours,
                    [&](Surface& target, int x, int colour) {
                        for (size_t k = 0; k < lines.size(); ++k) {
                            DrawStringLine(e, target, lines[k], x, static_cast<int>(k) * g.pitchY,
                                           colour, font, style);
                        }
                    });
    return true;
}

}  // namespace tolv
