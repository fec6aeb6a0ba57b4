#pragma once
// The backlog viewer: a past page laid out again in the text window in a
// colour of its own, with two scroll arrows at the window's right edge; the
// wheel, the arrow and page keys and clicks on the arrows move between pages.
#include <array>
#include <string>
#include <string_view>

#include "core/Surface.h"

namespace tolv {

class Engine;
struct BacklogGeometry;

// The four arrow pictures, in the order lookbackbutton takes them.
enum ArrowPicture { kOlderOn = 0, kOlderOff = 1, kNewerOn = 2, kNewerOff = 3 };

// How the viewer looks and sounds; kept for the run (a game start leaves
// them alone).
struct BacklogViewerSettings {
    static constexpr int kDefaultColour = 0xFFFF40;
    int pageLimit = 16;             // maxkaisoupage: the most pages the backlog keeps
    int colour = kDefaultColour;    // lookbackcolor, 0xRRGGBB
    std::string voice;              // lookbackvoice: played at each page change
    std::array<Surface, 4> arrows;  // lookbackbutton
    bool arrowSprites = false;      // lookbacksp: the arrows are these sprites
    int olderSprite = 0, newerSprite = 0;
};

// Shows the newest page and lets the player page through the backlog until
// a click off the arrows, a right click, Escape or the wheel toward the
// player at the newest page closes it: 1. With no page it plays the system
// menu's "unavailable" voice and returns 0, the screen as it was.
int BacklogViewer(Engine& e);

// The text window as the viewer lays pages out in it: its grid and font,
// ruby at half the font size unless rubyon gives a size, the window
// rectangle cut to the screen as the clip area.
BacklogGeometry ViewerGeometry(const Engine& e);

// The viewer's text step: the page laid out in the text window and drawn in
// the backlog colour into DisplayBuffer, each character shown as it goes.
void DrawBacklogText(Engine& e, std::string_view page);

// The default arrow pictures, unless the script loaded some; a missing
// file leaves its picture empty.
void LoadDefaultArrows(Engine& e);

}  // namespace tolv
