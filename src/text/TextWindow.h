#pragma once
// The text window: where the page's characters go (a grid of cells), how
// they are drawn (fonts, colour, bold, shadow) and what lies under them (a
// tinting colour or a picture). One record for the whole program.
#include <array>
#include <string>
#include <vector>

#include "core/Surface.h"

namespace tolv {

struct TextCursor {
    int column = 0;
    int line = 0;
};

// The font string pictures are drawn with (spfont); width -1 = the text
// window's face, bold and shadow.
struct SpriteFont {
    std::string face;  // Shift-JIS
    int width = -1;
    int height = 0;
    int pitchX = 0;
    int pitchY = 0;
    bool bold = false;
    bool shadow = false;
};

// What the *define block and the player set about text, kept across plays
// (reset at each start of *define).
struct TextSettings {
    std::array<int, 3> defaultSpeed = {40, 10, 0};  // defaultspeed: slow, normal, fast
    SpriteFont spriteFont;
    std::vector<int> windowChips;  // windowchip: sprites shown and hidden with the window
    static constexpr size_t kMaxWindowChips = 1000;

    void Reset() { *this = TextSettings{}; }
};

struct TextWindow {
    int originX = 21, originY = 16;
    int columns = 23;  // characters a line; vertical: lines from the right
    int lines = 16;    // lines a page; vertical: characters a line
    int fontWidth = 26, fontHeight = 26;
    int pitchX = 26, pitchY = 28;
    int speed = 20;  // ms after each character; -1 = the player's choice
    bool bold = true;
    bool shadow = true;
    int backgroundColour = 0x999999;  // 0xRRGGBB that tints the screen, or -1 for the picture
    Surface picture;                  // the window picture when the colour is -1
    int left = 0, top = 0, right = 640, bottom = 480;
    bool shown = false;       // on the screen now
    bool composed = false;    // the compositor includes it
    bool textMode = true;     // textmode: text may be written at all
    bool textHidden = false;  // texthide: background without the text
    int eraseMode = 1;  // erasetextwindow: 0 never, 1 picture commands, 2 not standing pictures

    TextCursor cursor;
    int red = 255, green = 255, blue = 255;  // the text colour
    std::string currentFace;                 // the face of the current page (Shift-JIS)
    bool verticalSetting = false;            // tateyoko
    bool vertical = false;                   // the writing mode in force on this page
    bool ruby = false;                       // rubyon: the base sits low (or left) in its cell
    bool shadowDistanceOn = false;           // shadedistance
    int shadowDx = 0, shadowDy = 0;
    int glyphStyle = 0;  // mojitype: 0 anti-aliased, 1 plain, 2 outlined

    // The window's right and bottom edges at the screen's.
    void FitScreen(int screenWidth, int screenHeight) {
        right = screenWidth;
        bottom = screenHeight;
    }
    int TextColour() const { return red << 16 | green << 8 | blue; }
};

// The speed in force: the window's, or the player's choice from the table.
inline int EffectiveSpeed(const TextWindow& w, const TextSettings& s, int textSpeedChoice) {
    if (w.speed != -1) return w.speed;
    return s.defaultSpeed[static_cast<size_t>(
        textSpeedChoice < 0 || textSpeedChoice > 2 ? 1 : textSpeedChoice)];
}

}  // namespace tolv
