#pragma once
// Text drawn into a picture with a mask beside it: string pictures (":s"
// tags) and text sprites (strsp), one cell per colour.
#include <functional>
#include <string_view>
#include <vector>

namespace tolv {

class Engine;
struct Surface;

// Makes `s` an alpha picture of one cell per colour, each `cellWidth` x
// `cellHeight` with its mask to the right. `draw(target, x, colour)` draws
// the text at column x of a 24-bit black picture as tall as a cell; the
// colours are the coverage itself (premultiplied), the mask its inverse.
// The cells do not animate: the script picks one.
void MakeColourCells(Surface& s, int cellWidth, int cellHeight, const std::vector<int>& colours,
                     const std::function<void(Surface&, int, int)>& draw);

// What a text sprite is laid out in: the page's size and font.
struct TextPageGeometry {
    int columns = 0;
    int lines = 0;
    int fontWidth = 0;
    int fontHeight = 0;
    int pitchX = 0;
    int pitchY = 0;
    bool bold = false;
    bool shadow = false;
};

// A text laid out as one text-window page into `s`, from its top-left
// cell: line feeds, wrapping at the last column with the line-breaking
// rule, text past the last line dropped. One cell per colour (white when
// none is given). False when the picture would be empty or too large.
bool RenderTextPage(Engine& e, std::string_view text, const TextPageGeometry& g,
                    std::vector<int> colours, Surface& s);

}  // namespace tolv
