#pragma once
// What the compositor draws besides the background: sprites, standing
// pictures, bars, number displays, and the screen settings that order them.
// The picture commands fill these stores.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/Surface.h"

namespace tolv {

// Layer plug-ins draw through sprites named "*n", n 0-31.
inline constexpr int kLayerCount = 32;
// The layer a sprite name stands for ("*7" -> 7); -1 for other names and
// for numbers outside 0-31.
inline int LayerOfSpriteName(std::string_view name) {
    if (name.size() < 2 || name.size() > 3 || name[0] != '*') return -1;
    int n = 0;
    for (char c : name.substr(1)) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n < kLayerCount ? n : -1;
}

struct SpriteSlot {
    std::string name;  // empty = no sprite; "*n" = layer n
    bool visible = false;
    int x = 0;
    int y = 0;
    Surface picture;
};

struct StandingPicture {
    std::string name;  // empty = none
    int x = 0;
    int y = 0;
    Surface picture;
};

// A standing picture's place on the screen comes from a centre line and the
// base line its feet stand on.
inline int StandingX(int centre, const Surface& p) {
    return centre - p.VisibleWidth() / 2;
}
inline int StandingY(int baseLine, const Surface& p) {
    return baseLine - p.height;
}

struct BarDisplay {
    int x = -1;  // -1 = slot empty
    int y = 0;
    int width = 0;
    int height = 0;
    int value = 0;
    int maximum = 0;
    uint32_t colour = 0;  // 0xRRGGBB
};

struct NumberDisplay {
    int x = -1;  // -1 = slot empty
    int y = 0;
    int charWidth = 0;
    int charHeight = 0;
    int value = 0;
    uint32_t colour = 0;
};

struct BgAlias {
    int x = -1;  // -1 = off
    int y = 0;
    int w = 0;
    int h = 0;
    bool On() const { return x != -1; }
};

enum StandingSlot { kLeft = 0, kCentre = 1, kRight = 2 };

// How *define sets the scene up.
struct SceneSettings {
    std::array<int, 3> centres = {160, 320, 480};  // humanpos
    int baseLine = 480;                            // underline
    int humanz = 499;
    bool noteraseman = false;
    bool windowback = false;
    BgAlias bgalia;
    bool modeSaya = false;  // mode_saya

    // The standing pictures' centres and base line for a screen size.
    void FitScreen(int screenWidth, int screenHeight) {
        centres = {screenWidth / 4, screenWidth / 2, 3 * (screenWidth / 4)};
        baseLine = screenHeight;
    }
};

// What one play shows.
struct Scene {
    static constexpr int kSprites = 1000;
    std::array<SpriteSlot, kSprites> sprites;
    std::array<StandingPicture, 3> standing;  // left, centre, right
    std::string humanorder;                   // empty = left, centre, right
    bool allHidden = false;                   // allsphide
    std::array<BarDisplay, 100> bars;
    std::array<NumberDisplay, 100> numbers;
    std::string backgroundName = "black";
    // Colour filters.
    int nega = 0;  // 0 off, 1 before monocro, 2 after it
    bool monocro = false;
    uint32_t monocroColour = 0;        // 0xRRGGBB
    bool composingErasedView = false;  // mode_saya leaves sprites 0-9 and the overlays out
};

}  // namespace tolv
