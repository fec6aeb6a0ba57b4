#pragma once
// The parts of the text window that the execution loop reads: the grid size
// and TextCursor. The window's drawing state joins this record when the text
// window is built.

namespace tolv {

struct TextCursor {
    int column = 0;
    int line = 0;
};

struct TextWindow {
    int columns = 23;
    int lines = 16;
    TextCursor cursor;
    bool shown = false;     // on the screen now
    bool composed = false;  // the compositor includes it

    void Reset() { *this = TextWindow{}; }
};

class Engine;
struct Rect;

// Draws the window's background and its text into CompositionBuffer within
// the rectangle. The window's drawing joins here when the glyph renderer is
// built; until then a shown window adds nothing to the picture.
inline void ComposeTextWindow(Engine&, const Rect&) {}

}  // namespace tolv
