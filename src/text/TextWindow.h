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

    void Reset() { *this = TextWindow{}; }
};

}  // namespace tolv
