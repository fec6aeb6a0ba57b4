/*
 * Turns the text window's state into pixels. The page lives in two parallel stores, a colour layer
 * and a coverage map, which ComposeTextWindow blends over the window's background into the
 * composition buffer. Showing, erasing and clearing the window go through ComposeScreen and then
 * an effect, and the flags shown and composed record the window's state between calls.
 * DrawTextString takes another path: it restores each cell of the display buffer from the
 * composition, draws a character there and presents that cell at once.
 */
#include "engine/text/TextDrawing.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "core/MulTable.h"
#include "core/ShiftJis.h"
#include "engine/Engine.h"
#include "engine/graphics/Compose.h"
#include "engine/graphics/Effects.h"
#include "engine/text/GlyphDrawing.h"
#include "graphics/DrawPicture.h"

namespace tolv {
namespace {

// The screen rectangle of the window, cut to the screen; false when nothing is left.
bool WindowArea(const Engine& e, const Rect* within, Rect& out) {
    // Both edges of the rectangle are inclusive, so the screen's last column is width - 1 and a
    // rectangle with left equal to right is still one pixel wide.
    const TextWindow& w = e.play.textWindow;
    out = Rect{w.left, w.top, w.right, w.bottom};
    if (within) {
        out.left = std::max(out.left, within->left);
        out.top = std::max(out.top, within->top);
        out.right = std::min(out.right, within->right);
        out.bottom = std::min(out.bottom, within->bottom);
    }
    out.left = std::max(out.left, 0);
    out.top = std::max(out.top, 0);
    out.right = std::min(out.right, e.screen.width - 1);
    out.bottom = std::min(out.bottom, e.screen.height - 1);
    return out.left <= out.right && out.top <= out.bottom;
}

}  // namespace

void RunWindowEffect(Engine& e, const Rect& r) {
    const EffectEntry& we = e.defs.effects.windowEffect;
    RunEffect(e, we.type, we.duration, we.picture, &r);
}

namespace {

// A pixel coordinate worked out in 64 bits, held inside what an int takes
// (cells far outside the screen stay far outside it).
int PixelAt(int64_t origin, int64_t pitch, int64_t cells, int64_t extra = 0) {
    // Half the int range leaves room for callers to add two such coordinates without overflow.
    return static_cast<int>(
        std::clamp<int64_t>(origin + pitch * cells + extra, INT_MIN / 2, INT_MAX / 2));
}

}  // namespace

Point CellToPixel(const TextWindow& w, int column, int line) {
    if (!w.vertical) {
        return Point{PixelAt(w.originX, w.pitchX, column),
                     PixelAt(w.originY, w.pitchY, line, w.ruby ? w.pitchY - w.fontHeight : 0)};
    }
    return Point{PixelAt(w.originX, w.pitchX, int64_t{w.columns} - line - 1,
                         w.ruby ? w.fontWidth - w.pitchX : 0),
                 PixelAt(w.originY, w.pitchY, column)};
}

void ComposeTextWindow(Engine& e, const Rect* within) {
    TextWindow& w = e.play.textWindow;
    if (!w.textMode) return;
    Rect a;
    if (!WindowArea(e, within, a)) return;
    ScreenBuffers& s = e.screen;
    // Set before the text is considered, so a window whose text is hidden or blank still counts as
    // shown and EraseTextWindow will take it away.
    w.shown = true;
    // A colour of -1 selects the picture, and with no picture the background stays untouched. Any
    // other value tints what is already in the composition by multiplying each channel. White is
    // skipped because multiplying by 255 changes nothing.
    if (w.backgroundColour == -1) {
        if (!w.picture.Empty()) {
            const Rect clip{a.left, a.top, a.right + 2, a.bottom + 2};
            DrawPicture(w.picture, s.composition, &clip, w.left, w.top, s.width, s.height);
        }
    } else if ((w.backgroundColour & 0xFFFFFF) != 0xFFFFFF) {
        // The lowest byte of the colour goes with the first byte of a pixel, which is blue.
        const unsigned tint[3] = {static_cast<unsigned>(w.backgroundColour) & 0xFF,
                                  static_cast<unsigned>(w.backgroundColour) >> 8 & 0xFF,
                                  static_cast<unsigned>(w.backgroundColour) >> 16 & 0xFF};
        for (int y = a.top; y <= a.bottom; ++y) {
            uint8_t* p = s.composition.Row(y) + a.left * 3;
            const int n = (a.right - a.left + 1) * 3;
            for (int i = 0; i < n; i += 3) {
                p[i] = Mul(tint[0], p[i]);
                p[i + 1] = Mul(tint[1], p[i + 1]);
                p[i + 2] = Mul(tint[2], p[i + 2]);
            }
        }
    }
    // The background is finished at this point; hidden or blank text just skips the blending
    // below.
    if (w.textHidden || e.backlogShowing || s.textBlank) return;
    const int W = s.width, H = s.height;
    auto coverageRow = [&](int y) {
        // The coverage map is stored bottom row first: on a screen 480 high, row 0 is found at map
        // row 479.
        return s.textCoverage.data() + static_cast<size_t>(H - 1 - y) * W;
    };
    const bool custom = w.shadow && w.shadowDistanceOn;
    if (custom) {
        // A shadow at a set distance needs a pass of its own before any text is blended, otherwise
        // the shadow of a later pixel would darken text already drawn. The target pixel is checked
        // against the screen and not against the area, so a shadow may fall outside the area.
        for (int y = a.top; y <= a.bottom; ++y) {
            const uint8_t* map = coverageRow(y);
            for (int x = a.left; x <= a.right; ++x) {
                const unsigned k = map[x];
                const int px = x + w.shadowDx, py = y + w.shadowDy;
                if (k && px >= 0 && py >= 0 && px < W && py < H) {
                    Darken(s.composition.Row(py) + px * 3, k);
                }
            }
        }
    }
    // Every byte of the area is blended, covered or not: where k is 0 the
    // text layer is black and the blend leaves the byte as it is. The
    // one-pixel shadow each pixel casts on its right neighbour is applied to
    // that neighbour before its own blend, as drawing from left to right
    // would; the pixel past the area's right edge takes only the shadow.
    // Spreading the coverage over the bytes first leaves a loop without
    // branches that the compiler turns into vector code.
    const bool shadowRight = w.shadow && !custom;
    const int left = a.left, right = a.right;
    const size_t bytes = static_cast<size_t>(right - left + 1) * 3;
    // keep holds how much of the background survives under each byte, and shade how much the left
    // neighbour's shadow lets through. The first pixel's shade stays 255, since no pixel of the
    // area lies to its left.
    std::vector<uint8_t> keep(bytes), shade(bytes, 255);
    for (int y = a.top; y <= a.bottom; ++y) {
        uint8_t* p = s.composition.Row(y) + left * 3;
        const uint8_t* t = s.textLayer.Row(y) + left * 3;
        const uint8_t* map = coverageRow(y) + left;
        for (size_t i = 0, x = 0; i < bytes; i += 3, ++x) {
            keep[i] = keep[i + 1] = keep[i + 2] = static_cast<uint8_t>(255 - map[x]);
        }
        if (shadowRight) {
            // Three bytes back is the same channel of the pixel to the left. Coverages 0, 255, 0
            // give keep 255, 0, 255 and shade 255, 255, 0, so the third pixel's background goes
            // black.
            for (size_t i = 3; i < bytes; ++i)
                shade[i] = keep[i - 3];
        }
        uint8_t* kept = keep.data();
        const uint8_t* shaded = shade.data();
        for (size_t i = 0; i < bytes; ++i) {
            const unsigned under = Mul(p[i], shaded[i]);
            // The text layer is added without being scaled by coverage, so its colours must
            // already be weighted by it. The sum is held at 255 because a byte would wrap round.
            p[i] = static_cast<uint8_t>(std::min(255u, Mul(under, kept[i]) + unsigned{t[i]}));
        }
        // p + bytes is the first pixel past the area, hence the test that it still lies on the
        // screen.
        if (shadowRight && right + 1 < W) Darken(p + bytes, map[right - left]);
    }
}

void ShowTextWindow(Engine& e) {
    TextWindow& w = e.play.textWindow;
    w.composed = true;
    ComposeScreen(e, nullptr);
    // Two pixels more on the right and bottom, matching the clip the window picture is drawn with.
    Rect r{w.left, w.top, w.right + 2, w.bottom + 2};
    r.right = std::min(r.right, e.screen.width - 1);
    r.bottom = std::min(r.bottom, e.screen.height - 1);
    RunWindowEffect(e, r);
}

// The rectangle is inclusive and may reach past the screen or be empty. The pixels go from the
// display buffer to the window surface first, and the same rectangle is then presented from there.
void ShowDisplayRect(Engine& e, int left, int top, int right, int bottom) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, e.screen.width - 1);
    bottom = std::min(bottom, e.screen.height - 1);
    if (left > right || top > bottom) return;
    e.screen.window.Blit(left, top, right - left + 1, bottom - top + 1, e.screen.display, left,
                         top);
    e.platform.window.PresentRect(e.screen.window, left, top, right, bottom);
}

void ShowTextArea(Engine& e) {
    const TextWindow& w = e.play.textWindow;
    ShowDisplayRect(e, w.left, w.top, w.right, w.bottom);
}

void EraseTextWindow(Engine& e, bool always) {
    TextWindow& w = e.play.textWindow;
    if (!w.shown || (!always && w.eraseMode == 0)) return;
    w.composed = false;
    w.shown = false;
    e.screen.AddUpdateRect(w.left, w.top, w.right, w.bottom);
    // This is a copy, so the composition and the effect work on the same rectangle even if
    // updateRect changes in between.
    const Rect r = e.screen.updateRect;
    ComposeScreen(e, &r);
    RunWindowEffect(e, r);
}

void ClearTextPage(Engine& e, PageButtons buttons) {
    TextWindow& w = e.play.textWindow;
    ScreenBuffers& s = e.screen;
    w.cursor = TextCursor{};
    // The layer and the coverage map must be cleared together: the blend in ComposeTextWindow
    // relies on the layer being black wherever coverage is 0.
    std::fill(s.textLayer.pixels.begin(), s.textLayer.pixels.end(), 0);
    s.textLayer.name.clear();
    std::fill(s.textCoverage.begin(), s.textCoverage.end(), 0);
    s.textBlank = true;
    w.currentFace = e.settings.fontFace;
    if (buttons == PageButtons::Forget) {
        e.play.display.ForgetButtons(e.defs.display.buttonBase);
        e.play.display.restOfPage = false;
    }
    // A window that is not shown has its stores cleared without touching the screen. A shown one
    // is recomposed and put up by a fixed effect of duration 0 instead of the window's own effect.
    if (w.shown) {
        const Rect r{w.left, w.top, w.right + 2, w.bottom + 2};
        ComposeScreen(e, &r);
        RunEffect(e, 1, 0, "", &r);
        w.shown = w.composed = true;
    }
}

namespace {

// While a menu screen is up, text is drawn with the menu's font, size,
// spacing, bold and shadow, horizontally; the window's own come back after.
class MenuFontInForce {
  public:
    // The window's values are copied into saved_ before the body overwrites them. Doing the
    // restoring in the destructor also covers the early returns of DrawTextString.
    explicit MenuFontInForce(Engine& e) : w_(e.play.textWindow), saved_(e.play.textWindow) {
        on_ = e.defs.systemMenu.active;
        if (!on_) return;
        const MenuStyle& st = e.defs.systemMenu.style;
        w_.fontWidth = st.fontWidth;
        w_.fontHeight = st.fontHeight;
        w_.pitchX = st.pitchX;
        w_.pitchY = st.pitchY;
        w_.bold = st.bold;
        w_.shadow = st.shadow;
        w_.shadowDistanceOn = false;
        w_.vertical = false;
    }
    ~MenuFontInForce() {
        // When no menu was active nothing is written back, so the window's fields keep whatever
        // they hold by then.
        if (!on_) return;
        w_.fontWidth = saved_.fontWidth;
        w_.fontHeight = saved_.fontHeight;
        w_.pitchX = saved_.pitchX;
        w_.pitchY = saved_.pitchY;
        w_.bold = saved_.bold;
        w_.shadow = saved_.shadow;
        w_.shadowDistanceOn = saved_.shadowDistanceOn;
        w_.vertical = saved_.vertical;
    }
    // A copy would restore the same window a second time.
    MenuFontInForce(const MenuFontInForce&) = delete;
    MenuFontInForce& operator=(const MenuFontInForce&) = delete;
    bool On() const { return on_; }

  private:
    TextWindow& w_;
    struct Saved {
        int fontWidth, fontHeight, pitchX, pitchY;
        bool bold, shadow, shadowDistanceOn, vertical;
        explicit Saved(const TextWindow& w)
            : fontWidth(w.fontWidth),
              fontHeight(w.fontHeight),
              pitchX(w.pitchX),
              pitchY(w.pitchY),
              bold(w.bold),
              shadow(w.shadow),
              shadowDistanceOn(w.shadowDistanceOn),
              vertical(w.vertical) {}
    } saved_;
    bool on_ = false;
};

}  // namespace

DrawnText DrawTextString(Engine& e, std::string_view text, int column, int line, int colour) {
    // Must come before anything that reads the window's font or pitch, because it swaps those
    // fields in place.
    MenuFontInForce menuFont(e);
    TextWindow& w = e.play.textWindow;
    ScreenBuffers& s = e.screen;
    DrawnText drawn;
    drawn.nextLine = line;
    int onLine = 0;  // characters on the line being drawn
    auto endLine = [&] {
        // The cap matters for menu texts, which never wrap: 25 characters in a window of 20
        // columns report 20.
        drawn.widest = std::max(drawn.widest, std::min(onLine, w.columns));
        onLine = 0;
        ++drawn.nextLine;
    };
    Rect clip{0, 0, e.screen.width - 1, e.screen.height - 1};
    // Menu texts may use the whole screen. Otherwise a window with no visible part ends the call
    // with nextLine still at the starting line.
    if (!menuFont.On() && !WindowArea(e, nullptr, clip)) return drawn;
    const int style = w.glyphStyle;
    GlyphFont font;
    font.file = FileOfFace(e, w.currentFace);
    font.bold = w.bold;
    font.vertical = w.vertical;
    if (style == 0) {
        // Style 0 selects the font at three times the cell size, yet the coverage used below has
        // one byte per pixel of the normal cell. The other styles draw at real size without
        // antialiasing.
        font.emWidth = 3 * w.fontWidth;
        font.cellHeight = 3 * w.fontHeight;
    } else {
        font.emWidth = w.fontWidth;
        font.cellHeight = w.fontHeight;
        font.antialiased = false;
    }
    if (!e.glyphs.Select(font)) return drawn;
    EnsureGlyphBuffer(e);
    // The colour is passed to PageInk through the window's fields, so they are saved here, after
    // the last early return, and put back at the end. 0xFF8000 splits into red 255, green 128 and
    // blue 0.
    const int savedRed = w.red, savedGreen = w.green, savedBlue = w.blue;
    w.red = colour >> 16 & 0xFF;
    w.green = colour >> 8 & 0xFF;
    w.blue = colour & 0xFF;
    // Each axis is decided on its own: column -100 means pixel 100, while 0 is still cell 0.
    int x = column < 0 ? -column : w.originX + w.pitchX * column;
    int y = line < 0 ? -line : w.originY + w.pitchY * line;
    const int extra = style == 2 ? 2 : 0;
    const uint8_t ink[3] = {static_cast<uint8_t>(w.blue), static_cast<uint8_t>(w.green),
                            static_cast<uint8_t>(w.red)};
    for (size_t i = 0; i < text.size();) {
        // Blanks take up no cell and do not count towards the line. Everything else is read as
        // two-byte characters, so a single-byte letter would swallow the byte after it.
        if (text[i] == ' ' || text[i] == '\t') {
            ++i;
            continue;
        }
        const std::string_view ch = text.substr(i, 2);
        // A cell outside the clip is not drawn but still advances and wraps, so the layout and the
        // returned counts do not depend on what is visible.
        const bool touches = x + w.pitchX >= clip.left && y + w.pitchY >= clip.top &&
                             x <= clip.right && y <= clip.bottom;
        if (touches) {
            const int cellRight = std::min(x + w.pitchX - 1 + extra, s.width - 1);
            const int cellBottom = std::min(y + w.pitchY - 1 + extra, s.height - 1);
            const int cx = std::max(x, 0), cy = std::max(y, 0);
            if (cx <= cellRight && cy <= cellBottom) {
                // Putting the composition back first keeps a character from being blended over
                // what the cell showed before.
                s.display.Blit(cx, cy, cellRight - cx + 1, cellBottom - cy + 1, s.composition, cx,
                               cy);
            }
            if (style == 0) {
                const std::vector<uint8_t>& k = CharacterCoverage(e, ch);
                if (k.size() == static_cast<size_t>(w.fontWidth) * w.fontHeight) {
                    BlendCoverage(e, k, x, y, true, PageInk(w));
                }
            } else {
                // Vertical writing draws one pitch further right.
                DrawPlainText(e, s.display, ch, x + (w.vertical ? w.pitchX : 0), y, ink,
                              style == 2);
            }
            ShowDisplayRect(e, x, y, cellRight, cellBottom);
        }
        i += 2;
        ++onLine;
        if (w.vertical) {
            y += w.pitchY;
        } else {
            x += w.pitchX;
        }
        // Wrap at the window's edge, taking along what may not start a line.
        const int m = e.defs.kinsoku.Count(TwoByteCharactersAhead(text, i));
        // The cell the next character would take; the divisor is kept at 1 or more against a pitch
        // of 0.
        const int at = w.vertical ? (y - w.originY) / std::max(1, w.pitchY)
                                  : (x - w.originX) / std::max(1, w.pitchX);
        const int count = w.vertical ? w.lines : w.columns;
        // With 20 columns and m = 0 the line breaks when the next cell is 20, with m = 1 already
        // at cell 19. No break follows the last character, so a text that exactly fills one line
        // ends one line further and not two.
        if (!menuFont.On() && i < text.size() && at + m >= count) {
            endLine();
            // A wrapped line starts at the window's origin, not at the column the text began in.
            if (w.vertical) {
                x -= w.pitchX;
                y = w.originY;
            } else {
                x = w.originX;
                y += w.pitchY;
            }
        }
    }
    // Closes the last line. A text that is empty or all blanks returns its starting line and a
    // width of 0.
    if (onLine != 0) endLine();
    w.red = savedRed;
    w.green = savedGreen;
    w.blue = savedBlue;
    return drawn;
}

}  // namespace tolv
