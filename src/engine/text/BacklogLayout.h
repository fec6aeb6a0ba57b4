#pragma once
// Laying a backlog page out again in the text window: where each character
// and each ruby text goes, with line feeds, automatic wrapping and ruby.
// Only positions are worked out here; the painter draws, so that any bytes
// can be walked without a screen.
#include <string_view>

#include "core/Rect.h"
#include "engine/text/TextDrawing.h"

namespace tolv {

struct Kinsoku;

// The text window as the viewer lays a page out in it.
struct BacklogGeometry {
    int originX = 0, originY = 0;
    int columns = 0, lines = 0;
    int fontWidth = 0, fontHeight = 0;
    int pitchX = 0, pitchY = 0;
    int rubyWidth = 0, rubyHeight = 0;
    bool vertical = false;
    Point start;  // the first character's place: cell (0, 0) with the ruby offset
    Rect clip;    // the window rectangle cut to the screen
};

// Takes what the walk places.
class BacklogPainter {
  public:
    virtual ~BacklogPainter() = default;
    // Before each byte the walk looks at.
    virtual void BeforeStep() {}
    // A character (two bytes) whose cell touches the clip area.
    virtual void Character(std::string_view twoBytes, int x, int y) = 0;
    // A ruby text to spread over `blockWidth` from (x, y), the place its
    // base began.
    virtual void Ruby(std::string_view ruby, int x, int y, int blockWidth) = 0;
};

// Walks the page up to its first NUL. A line feed or "\" starts a new line,
// unless an automatic wrap came before it (then it only ends that). "("
// base "/" ruby ")" centres the base under a wider ruby; between "/" and ")"
// bytes go by in pairs. A lone last byte ends the page. A "(" without its
// "/" takes the rest of the page as its base, one without ")" the rest as
// its ruby; a ")" without a "(" before it draws nothing.
void LayOutBacklogPage(std::string_view page, const BacklogGeometry& g, const Kinsoku& kinsoku,
                       BacklogPainter& painter);

}  // namespace tolv
