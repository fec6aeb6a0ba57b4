/*
 * Repaints a rectangle of the composition buffer from the scene's state, back to front, so that
 * whatever is drawn later covers what came before. ComposeScreen clips the rectangle to the screen
 * once, and the helpers above it rely on that and on its right and bottom edges being inclusive.
 * The colour filters change pixels already in the buffer, so their place in the order decides
 * which layers they tint. AddPictureRect and AddSpriteRect draw nothing; they only record areas
 * that have to be composed again later.
 */
#include "engine/graphics/Compose.h"

#include <climits>
#include <cstring>

#include "core/MulTable.h"
#include "engine/Engine.h"
#include "engine/graphics/NumberDisplays.h"
#include "engine/plugin/PluginCalls.h"
#include "engine/text/TextDrawing.h"
#include "graphics/DrawPicture.h"

namespace tolv {
namespace {

// The sums are 64-bit because a position near the ends of the int range would overflow. At x = -10
// a picture 650 wide just covers a 640-pixel screen, since -10 + 650 = 640.
bool CoversScreen(int x, int y, const Surface& s, int width, int height) {
    return x <= 0 && y <= 0 && int64_t{x} + s.VisibleWidth() >= width &&
           int64_t{y} + s.height >= height;
}

// A full-screen opaque picture on top makes the background copy pointless.
bool BackgroundCovered(const Engine& e) {
    // The test is against the whole screen, not the rectangle being composed, so a picture that
    // covers only that rectangle does not count and the background is still copied.
    const Scene& scene = e.play.scene;
    const int w = e.screen.width, h = e.screen.height;
    for (const SpriteSlot& s : scene.sprites) {
        // Copy mode at full alpha replaces every pixel beneath it; with another mode or a lower
        // alpha the background could show through and must be drawn.
        if (s.visible && !s.name.empty() && s.picture.mode == TransparencyMode::Copy &&
            s.picture.alpha == 255 && CoversScreen(s.x, s.y, s.picture, w, h)) {
            return true;
        }
    }
    for (const StandingPicture& p : scene.standing) {
        if (!p.name.empty() && !p.picture.Empty() && p.picture.mode == TransparencyMode::Copy &&
            CoversScreen(p.x, p.y, p.picture, w, h)) {
            return true;
        }
    }
    return false;
}

void DrawBackground(Engine& e, const Rect& r) {
    Surface& out = e.screen.composition;
    const Surface& bg = e.screen.background;
    const BgAlias& alias = e.defs.scene.bgalia;
    if (!alias.On()) {
        out.Blit(r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1, bg, r.left, r.top);
        return;
    }
    // The buffer still holds the previous picture, and the background's rectangle may not reach
    // all of r, so what it leaves uncovered has to be black first.
    out.Fill(r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1, 0);
    // The part of R inside the background's rectangle takes background pixel
    // (px - x, py - y).
    const int left = std::max(r.left, alias.x), top = std::max(r.top, alias.y);
    // Edges are inclusive, hence the - 1: x = 100 and w = 200 cover columns 100 to 299. With r
    // spanning 0 to 639 the copy is 200 wide and starts at background column 0.
    const int right = std::min(r.right, alias.x + alias.w - 1);
    const int bottom = std::min(r.bottom, alias.y + alias.h - 1);
    // r can lie wholly outside the background's rectangle; it then stays black.
    if (right < left || bottom < top) return;
    out.Blit(left, top, right - left + 1, bottom - top + 1, bg, left - alias.x, top - alias.y);
}

// Sprites from `from` down to `to`, as the compositor draws them.
void DrawSprites(Engine& e, const Rect& r, int from, int to) {
    Scene& scene = e.play.scene;
    // Counting down puts lower-numbered sprites on top of higher-numbered ones. When `from` is
    // below `to` nothing is drawn.
    for (int n = from; n >= to; --n) {
        SpriteSlot& s = scene.sprites[n];
        if (!s.visible || s.name.empty()) continue;
        // In this mode the erased view leaves out sprites 0 to 9; sprites from 10 up are drawn as
        // usual.
        if (e.defs.scene.modeSaya && scene.composingErasedView && n <= 9) continue;
        if (s.name[0] == '*') {
            // A layer draws itself here; "*" with no layer number draws nothing.
            const int layer = LayerOfSpriteName(s.name);
            if (layer >= 0) DrawLayerInto(e, layer, r);
            continue;
        }
        DrawPicture(s.picture, e.screen.composition, &r, s.x, s.y, e.screen.width, e.screen.height);
    }
}

void DrawStandingPictures(Engine& e, const Rect& r) {
    Scene& scene = e.play.scene;
    // allHidden hides the standing pictures too, unless noteraseman exempts them.
    if (scene.allHidden && !e.defs.scene.noteraseman) return;
    auto draw = [&](int slot) {
        StandingPicture& p = scene.standing[slot];
        if (p.name.empty()) return;
        DrawPicture(p.picture, e.screen.composition, &r, p.x, p.y, e.screen.width, e.screen.height);
    };
    // With no order set, the right picture is drawn last and so lies over the centre one, which
    // lies over the left one.
    if (scene.humanorder.empty()) {
        draw(kLeft);
        draw(kCentre);
        draw(kRight);
        return;
    }
    // The first three letters, from the third back to the first: the first ends on top.
    for (int i = std::min<int>(3, static_cast<int>(scene.humanorder.size())) - 1; i >= 0; --i) {
        // A position whose letter is absent is not drawn at all: "LC" draws the centre, then the
        // left on top, and no right picture. Other characters are passed over.
        switch (scene.humanorder[i]) {
            case 'L':
            case 'l':
                draw(kLeft);
                break;
            case 'C':
            case 'c':
                draw(kCentre);
                break;
            case 'R':
            case 'r':
                draw(kRight);
                break;
            default:
                break;
        }
    }
}

void InvertBytes(uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i)
        p[i] = static_cast<uint8_t>(255 - p[i]);
}

// The monocro tint, with nega folded in: each pixel becomes its grey (the
// mean of its bytes, taken after the inversion for nega 1) times the
// colour, inverted afterwards for nega 2. The three results of each sum of
// bytes are worked out once, so the picture is walked once.
void Monochrome(uint8_t* p, int pixels, uint32_t colour, int nega) {
    const unsigned red = (colour >> 16) & 0xFF, green = (colour >> 8) & 0xFF, blue = colour & 0xFF;
    // Three bytes of at most 255 add up to 0 to 765, so 766 entries cover every pixel and the
    // lookup below needs no range check.
    uint8_t tinted[766][3];
    for (unsigned sum = 0; sum < 766; ++sum) {
        // Inverting all three bytes turns their sum into 765 - sum, so nega 1 needs no separate
        // pass. A sum of 300 gives grey 100, or 155 with nega 1.
        const unsigned grey = (nega == 1 ? 765 - sum : sum) / 3;
        // XOR with 255 equals 255 - v for a byte, and XOR with 0 leaves it as it is.
        const uint8_t flip = nega == 2 ? 255 : 0;
        // Pixels are stored blue, green, red, so the entries follow that order and not that of the
        // colour value.
        tinted[sum][0] = MulTable(grey, blue) ^ flip;
        tinted[sum][1] = MulTable(grey, green) ^ flip;
        tinted[sum][2] = MulTable(grey, red) ^ flip;
    }
    for (int i = 0; i < pixels; ++i, p += 3) {
        const uint8_t* t = tinted[p[0] + p[1] + p[2]];
        p[0] = t[0];
        p[1] = t[1];
        p[2] = t[2];
    }
}

void ApplyFilters(Engine& e, const Rect& r) {
    const Scene& scene = e.play.scene;
    if (scene.nega == 0 && !scene.monocro) return;
    Surface& out = e.screen.composition;
    const int w = r.right - r.left + 1;
    // The buffer can be treated as one long run only if the rectangle is the full screen and the
    // rows have no padding between them; otherwise the filter goes row by row and skips what lies
    // outside r.
    const bool whole = r.left == 0 && r.top == 0 && w == out.width && r.bottom == out.height - 1 &&
                       out.stride == out.width * 3;
    auto run = [&](uint8_t* p, int pixels) {
        // Monochrome applies nega itself, so inverting here as well would undo it.
        if (scene.monocro) {
            Monochrome(p, pixels, scene.monocroColour, scene.nega);
        } else if (scene.nega == 1 || scene.nega == 2) {
            InvertBytes(p, static_cast<size_t>(pixels) * 3);
        }
    };
    if (whole) {
        run(out.pixels.data(), out.width * out.height);
        return;
    }
    for (int y = r.top; y <= r.bottom; ++y)
        run(out.Row(y) + r.left * 3, w);
}

void DrawBars(Engine& e, const Rect& r) {
    for (const BarDisplay& bar : e.play.scene.bars) {
        // A maximum of 0 or below draws no fill.
        if (bar.x == -1 || bar.maximum <= 0) continue;
        if (bar.x > r.right || bar.x + bar.width < r.left || bar.y > r.bottom ||
            bar.y + bar.height < r.top) {
            continue;
        }
        // The product is 64-bit so that a large value times the width cannot overflow. A value of
        // 30 out of 100 on a bar 200 wide fills 60 pixels; a zero or negative value fills none.
        const int drawn = static_cast<int>(int64_t{bar.value} * bar.width / bar.maximum);
        if (drawn <= 0) continue;
        const int left = std::max(bar.x, r.left), top = std::max(bar.y, r.top);
        const int right = std::min(bar.x + drawn - 1, r.right);
        const int bottom = std::min(bar.y + bar.height - 1, r.bottom);
        // The bar may touch r while its filled part does not.
        if (right < left || bottom < top) continue;
        e.screen.composition.Fill(left, top, right - left + 1, bottom - top + 1, bar.colour);
    }
}

}  // namespace

void ComposeScreen(Engine& e, const Rect* rect) {
    const int sw = e.screen.width, sh = e.screen.height;
    // A null rectangle means the whole screen. Clipping works on the copy, so the caller's
    // rectangle is unchanged.
    Rect r = rect ? *rect : Rect{0, 0, sw - 1, sh - 1};
    r.right = std::min(r.right, sw - 1);
    r.bottom = std::min(r.bottom, sh - 1);
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    // A rectangle wholly off the screen ends here, before the helpers, which expect at least one
    // pixel.
    if (r.right - r.left + 1 < 1 || r.bottom - r.top + 1 < 1) return;
    Scene& scene = e.play.scene;
    // Sprites above humanz go behind the standing pictures, the rest in front. The clamp keeps
    // both loops inside the array; at the highest value the first loop is empty and all sprites
    // are in front.
    const int humanz = std::clamp(e.defs.scene.humanz, 0, Scene::kSprites - 1);

    if (!BackgroundCovered(e)) DrawBackground(e, r);
    if (!scene.allHidden) DrawSprites(e, r, Scene::kSprites - 1, humanz + 1);
    DrawStandingPictures(e, r);
    // With windowback the text window lies behind the front sprites. The filters have to run
    // before it, so they tint only what is further back, and the window and front sprites keep
    // their colours.
    if (e.defs.scene.windowback) {
        ApplyFilters(e, r);
        if (e.play.textWindow.composed) ComposeTextWindow(e, &r);
    }
    if (!scene.allHidden) DrawSprites(e, r, humanz, 0);
    // Without windowback the filters wait until the front sprites are drawn. The two conditions
    // are opposite, so the filters run once per composition and nothing is inverted twice.
    if (!e.defs.scene.windowback) ApplyFilters(e, r);
    if (!(e.defs.scene.modeSaya && scene.composingErasedView)) {
        DrawBars(e, r);
        DrawNumberDisplays(e, r);
    }
    // The window comes last here, over bars and numbers and untouched by the filters.
    if (e.play.textWindow.composed && !e.defs.scene.windowback) ComposeTextWindow(e, &r);
}

void AddPictureRect(Engine& e, int x, int y, const Surface& picture) {
    // Worked out wide: a picture may have been moved to the ends of the int range.
    auto held = [](int64_t v) {
        // Without the clamp, x = 2147483647 plus any width would not fit an int; it is held at
        // INT_MAX instead of wrapping to a negative edge.
        return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
    };
    e.screen.AddUpdateRect(x, y, held(int64_t{x} + picture.VisibleWidth() + 1),
                           held(int64_t{y} + picture.height + 1));
}

// n indexes the array directly, so it must be a valid sprite number. To cover a move, the sprite
// has to be marked both before and after its position changes.
void AddSpriteRect(Engine& e, int n) {
    const SpriteSlot& s = e.play.scene.sprites[static_cast<size_t>(n)];
    AddPictureRect(e, s.x, s.y, s.picture);
}

}  // namespace tolv
