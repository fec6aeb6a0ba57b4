/*
 * Turns two-byte characters into screen pixels and keeps what was drawn, so the page can be laid
 * over a new background at any time. MakeLineFont selects a font at three times the size,
 * DrawGlyph renders into the glyph buffer, and BlendGlyph filters that down to a coverage per
 * pixel. BlendGlyph writes the display buffer and two page stores: the text layer (colour already
 * multiplied by coverage) and the coverage map. ComposeTextWindow replays those stores over the
 * composition buffer. Showing, erasing and clearing set the window's flags around ComposeScreen
 * and an effect, while DrawTextString places and wraps a whole string itself.
 */
#include "text/TextDrawing.h"

#include <algorithm>
#include <vector>

#include "graphics/Compose.h"
#include "graphics/DrawPicture.h"
#include "graphics/Effects.h"
#include "graphics/MulTable.h"
#include "host/Engine.h"
#include "text/ShiftJis.h"

namespace tolv {
namespace {

// The screen rectangle of the window, cut to the screen; false when nothing is left.
bool WindowArea(const Engine& e, const Rect* within, Rect& out) {
    const TextWindow& w = e.textWindow;
    out = Rect{w.left, w.top, w.right, w.bottom};
    if (within) {
        out.left = std::max(out.left, within->left);
        out.top = std::max(out.top, within->top);
        out.right = std::min(out.right, within->right);
        out.bottom = std::min(out.bottom, within->bottom);
    }
    // Edges are inclusive, so the last usable column is width - 1: a window reaching to 640 on a
    // screen 640 wide is cut to 639. An area that misses the screen ends with left > right or top
    // > bottom.
    out.left = std::max(out.left, 0);
    out.top = std::max(out.top, 0);
    out.right = std::min(out.right, e.screen.width - 1);
    out.bottom = std::min(out.bottom, e.screen.height - 1);
    return out.left <= out.right && out.top <= out.bottom;
}

// Copies a rectangle of DisplayBuffer to the window, cut to the screen.
void ShowDisplayRect(Engine& e, int left, int top, int right, int bottom) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, e.screen.width - 1);
    bottom = std::min(bottom, e.screen.height - 1);
    if (left > right || top > bottom) return;
    // Blit takes a size and PresentRect takes inclusive edges, hence the + 1 only here.
    e.screen.window.Blit(left, top, right - left + 1, bottom - top + 1, e.screen.display, left,
                         top);
    e.platform.PresentRect(e.screen.window, left, top, right, bottom);
}

void RunWindowEffect(Engine& e, const Rect& r) {
    const EffectEntry& we = e.effects.windowEffect;
    RunEffect(e, we.type, we.duration, we.picture, &r);
}

// The font file of a face ("@" of vertical faces left out).
std::string FileOfFace(Engine& e, const std::string& face) {
    const std::string bare = !face.empty() && face[0] == '@' ? face.substr(1) : face;
    return e.platform.FontFile(bare);
}

// Grows each side separately and does not shrink, so a wide font followed by a tall one fits both.
// A 26 x 26 font needs 78 x 78. Coverage reads that many rows without checking, so this must run
// before it.
void EnsureGlyphBuffer(Engine& e) {
    const TextWindow& w = e.textWindow;
    Surface& g = e.screen.glyph;
    if (g.width < 3 * w.fontWidth || g.height < 3 * w.fontHeight) {
        g.Create(std::max(g.width, 3 * w.fontWidth), std::max(g.height, 3 * w.fontHeight));
    }
}

// The characters drawn white into GlyphBuffer, merged by maximum; bold draws
// them again one pixel to the right.
void RenderIntoGlyphBuffer(Engine& e, std::string_view chars) {
    Surface& g = e.screen.glyph;
    // The merge below keeps the larger value, so the last character would show through without
    // this clearing.
    std::fill(g.pixels.begin(), g.pixels.end(), 0);
    auto draw = [&](int shift) {
        e.glyphs.Render(chars, [&g, shift](int px, int py, uint8_t v) {
            px += shift;
            if (px < 0 || py < 0 || px >= g.width || py >= g.height) return;
            uint8_t* p = g.Row(py) + px * 3;
            // The maximum keeps the overlap of the two bold passes from overflowing: 200 and 180
            // give 200. The three bytes stay equal because Coverage reads just the first.
            const uint8_t m = std::max(p[0], v);
            p[0] = p[1] = p[2] = m;
        });
    };
    draw(0);
    // One pixel here is a third of a screen pixel, so bold thickens a stroke by less than a full
    // pixel.
    if (e.textWindow.bold) draw(1);
}

// The 3x3 filter: the coverage of every output pixel, rows from the top.
std::vector<uint8_t> Coverage(const Engine& e) {
    const TextWindow& w = e.textWindow;
    const Surface& g = e.screen.glyph;
    std::vector<uint8_t> k(static_cast<size_t>(w.fontWidth) * w.fontHeight);
    for (int j = 0; j < w.fontHeight; ++j) {
        const uint8_t* r0 = g.Row(3 * j);
        const uint8_t* r1 = g.Row(3 * j + 1);
        const uint8_t* r2 = g.Row(3 * j + 2);
        for (int i = 0; i < w.fontWidth; ++i) {
            const int c = 9 * i;  // the blue byte of column 3i
            const int sum = r0[c] + 2 * r0[c + 3] + r0[c + 6] + 2 * r1[c] + 4 * r1[c + 3] +
                            2 * r1[c + 6] + r2[c] + 2 * r2[c + 3] + r2[c + 6];
            // The nine weights add up to 16, so the shift brings the sum back to 0..255: a full
            // block gives 4080 >> 4 = 255, and a block with only its centre lit gives 1020 >> 4 =
            // 63.
            k[static_cast<size_t>(j) * w.fontWidth + i] = static_cast<uint8_t>(sum >> 4);
        }
    }
    return k;
}

// Darkens a screen pixel by the coverage: M(byte, 255 - k).
void Darken(uint8_t* p, unsigned k) {
    // k must be within 0..255, as 255 - k is unsigned and would wrap.
    for (int c = 0; c < 3; ++c)
        p[c] = MulTable(p[c], 255 - k);
}

}  // namespace

Point CellToPixel(const TextWindow& w, int column, int line) {
    if (!w.vertical) {
        Point p{w.originX + w.pitchX * column, w.originY + w.pitchY * line};
        // Ruby takes the spare height above the character: pitch 28 and font height 26 move it
        // down by 2.
        if (w.ruby) p.y += w.pitchY - w.fontHeight;
        return p;
    }
    Point p{w.originX + w.pitchX * (w.columns - line - 1), w.originY + w.pitchY * column};
    if (w.ruby) p.x += w.fontWidth - w.pitchX;
    return p;
}

void MakeLineFont(Engine& e) {
    const TextWindow& w = e.textWindow;
    GlyphFont font;
    font.file = FileOfFace(e, w.currentFace);
    // The factor 3 must match the 3 x 3 blocks that Coverage reads and the size EnsureGlyphBuffer
    // reserves.
    font.emWidth = 3 * w.fontWidth;
    font.cellHeight = 3 * w.fontHeight;
    font.bold = w.bold;
    font.vertical = w.vertical;
    if (!e.glyphs.Select(font)) {
        ReportScriptError(
            e, "エラー",
            Format("フォント%sで文字を描けません（日本語のフォントが見つかりません）。",
                   SjisToUtf8(w.currentFace).c_str()));
    }
    EnsureGlyphBuffer(e);
}

// Renders with whichever font was selected last. DrawTextString selects one of its own, so
// MakeLineFont has to come before page text that follows it.
void DrawGlyph(Engine& e, std::string_view twoBytes, int x, int y, bool instant) {
    EnsureGlyphBuffer(e);
    RenderIntoGlyphBuffer(e, twoBytes);
    BlendGlyph(e, x, y, instant);
}

void BlendGlyph(Engine& e, int x, int y, bool instant) {
    const TextWindow& w = e.textWindow;
    ScreenBuffers& s = e.screen;
    const int W = s.width, H = s.height;
    const std::vector<uint8_t> k = Coverage(e);
    // A shadow with its own distance gets a separate pass; the plain one falls on the pixel to the
    // right inside the main loop.
    const bool custom = w.shadow && w.shadowDistanceOn;
    auto inside = [W, H](int px, int py) { return px >= 0 && py >= 0 && px < W && py < H; };
    // Drawn in full before the ink, so the character lies over its own shadow. It goes into the
    // display buffer alone; ComposeTextWindow makes it again from the coverage map.
    if (custom) {
        for (int j = 0; j < w.fontHeight; ++j) {
            for (int i = 0; i < w.fontWidth; ++i) {
                const int px = x + i + w.shadowDx, py = y + j + w.shadowDy;
                if (inside(px, py)) Darken(s.display.Row(py) + px * 3, k[j * w.fontWidth + i]);
            }
        }
    }
    const uint8_t colour[3] = {static_cast<uint8_t>(w.blue), static_cast<uint8_t>(w.green),
                               static_cast<uint8_t>(w.red)};
    for (int j = 0; j < w.fontHeight; ++j) {
        const int py = y + j;
        if (py < 0 || py >= H) continue;
        uint8_t* d = s.display.Row(py);
        uint8_t* t = s.textLayer.Row(py);
        // The coverage map is stored bottom row first, unlike the surfaces: on a screen 480 high,
        // y = 0 is row 479.
        uint8_t* map = s.textCoverage.data() + static_cast<size_t>(H - 1 - py) * W;
        for (int i = 0; i < w.fontWidth; ++i) {
            const int px = x + i;
            if (px < 0 || px >= W) continue;
            const unsigned kk = k[j * w.fontWidth + i];
            // Zero coverage is stored too, so a character drawn over another replaces the whole
            // cell in the stores.
            map[px] = static_cast<uint8_t>(kk);
            for (int c = 0; c < 3; ++c) {
                const uint8_t text = MulTable(colour[c], kk);
                t[px * 3 + c] = text;
                d[px * 3 + c] =
                    static_cast<uint8_t>(std::min(255, MulTable(d[px * 3 + c], 255 - kk) + text));
            }
            // Darkens the neighbour before the loop reaches it, so its ink is blended over the
            // shadow. Going from right to left would darken the finished text instead.
            if (w.shadow && !custom && px + 1 < W) Darken(d + (px + 1) * 3, kk);
        }
    }
    // An instant character waits in the display buffer until a caller shows the rectangle, as
    // DrawTextString does for each cell.
    if (!instant) {
        ShowDisplayRect(e, x, y, x + w.fontWidth - 1 + (custom ? w.shadowDx : 0),
                        y + w.fontHeight - 1 + (custom ? w.shadowDy : 0));
    }
}

void ComposeTextWindow(Engine& e, const Rect* within) {
    TextWindow& w = e.textWindow;
    if (!w.textMode) return;
    Rect a;
    if (!WindowArea(e, within, a)) return;
    ScreenBuffers& s = e.screen;
    // Set before the hidden-text return below, so a window showing only its background still
    // counts as shown for EraseTextWindow.
    w.shown = true;
    if (w.backgroundColour == -1) {
        if (!w.picture.Empty()) {
            const Rect clip{a.left, a.top, a.right + 2, a.bottom + 2};
            DrawPicture(w.picture, s.composition, &clip, w.left, w.top, s.width, s.height);
        }
    } else if ((w.backgroundColour & 0xFFFFFF) != 0xFFFFFF) {
        // White is skipped above because multiplying by it changes nothing. Bytes are in blue,
        // green, red order: 0x336699 gives 0x99, 0x66, 0x33.
        const uint8_t tint[3] = {static_cast<uint8_t>(w.backgroundColour),
                                 static_cast<uint8_t>(w.backgroundColour >> 8),
                                 static_cast<uint8_t>(w.backgroundColour >> 16)};
        for (int y = a.top; y <= a.bottom; ++y) {
            uint8_t* p = s.composition.Row(y);
            for (int x = a.left; x <= a.right; ++x) {
                for (int c = 0; c < 3; ++c)
                    p[x * 3 + c] = MulTable(tint[c], p[x * 3 + c]);
            }
        }
    }
    if (w.textHidden || e.backlogShowing) return;
    const int W = s.width, H = s.height;
    auto coverage = [&](int x, int y) {
        return s.textCoverage[static_cast<size_t>(H - 1 - y) * W + x];
    };
    const bool custom = w.shadow && w.shadowDistanceOn;
    // All shadows of the area are laid before any text, so one character's shadow does not darken
    // its neighbour's ink.
    if (custom) {
        for (int y = a.top; y <= a.bottom; ++y) {
            for (int x = a.left; x <= a.right; ++x) {
                const unsigned k = coverage(x, y);
                const int px = x + w.shadowDx, py = y + w.shadowDy;
                if (k && px >= 0 && py >= 0 && px < W && py < H) {
                    Darken(s.composition.Row(py) + px * 3, k);
                }
            }
        }
    }
    for (int y = a.top; y <= a.bottom; ++y) {
        uint8_t* p = s.composition.Row(y);
        const uint8_t* t = s.textLayer.Row(y);
        for (int x = a.left; x <= a.right; ++x) {
            const unsigned k = coverage(x, y);
            if (!k) continue;
            for (int c = 0; c < 3; ++c) {
                // The text layer already holds colour times coverage, so it is added as it is;
                // multiplying again would thin the edges.
                p[x * 3 + c] = static_cast<uint8_t>(
                    std::min(255, MulTable(p[x * 3 + c], 255 - k) + t[x * 3 + c]));
            }
            if (w.shadow && !custom && x + 1 < W) Darken(p + (x + 1) * 3, k);
        }
    }
}

void ShowTextWindow(Engine& e) {
    TextWindow& w = e.textWindow;
    // Must be set before composing, or the compositor would leave the window out.
    w.composed = true;
    ComposeScreen(e, nullptr);
    Rect r{w.left, w.top, w.right + 2, w.bottom + 2};
    r.right = std::min(r.right, e.screen.width - 1);
    r.bottom = std::min(r.bottom, e.screen.height - 1);
    RunWindowEffect(e, r);
}

void EraseTextWindow(Engine& e, bool always) {
    TextWindow& w = e.textWindow;
    if (!w.shown || (!always && w.eraseMode == 0)) return;
    // Both flags drop before ComposeScreen so that it rebuilds the picture without the window. The
    // page stores stay, and ShowTextWindow can bring the same text back.
    w.composed = false;
    w.shown = false;
    e.screen.AddUpdateRect(w.left, w.top, w.right, w.bottom);
    const Rect r = e.screen.updateRect;
    ComposeScreen(e, &r);
    RunWindowEffect(e, r);
}

void ClearTextPage(Engine& e) {
    TextWindow& w = e.textWindow;
    ScreenBuffers& s = e.screen;
    w.cursor = TextCursor{};
    // Layer and coverage are cleared together: coverage left behind would darken the background
    // where the old text stood.
    std::fill(s.textLayer.pixels.begin(), s.textLayer.pixels.end(), 0);
    s.textLayer.name.clear();
    std::fill(s.textCoverage.begin(), s.textCoverage.end(), 0);
    // A face chosen in the settings takes effect here, so one page does not mix two faces.
    w.currentFace = e.settings.fontFace;
    if (w.shown) {
        const Rect r{w.left, w.top, w.right + 2, w.bottom + 2};
        ComposeScreen(e, &r);
        RunEffect(e, 1, 0, "", &r);
        w.shown = w.composed = true;
    }
}

void DrawTextString(Engine& e, std::string_view text, int column, int line, int colour) {
    TextWindow& w = e.textWindow;
    ScreenBuffers& s = e.screen;
    Rect clip;
    if (!WindowArea(e, nullptr, clip)) return;
    const int style = w.glyphStyle;
    GlyphFont font;
    font.file = FileOfFace(e, w.currentFace);
    font.bold = w.bold;
    font.vertical = w.vertical;
    if (style == 0) {
        font.emWidth = 3 * w.fontWidth;
        font.cellHeight = 3 * w.fontHeight;
    } else {
        // Styles 1 and 2 skip the 3 x 3 filter: the font is made at its final size and its pixels
        // are stamped directly.
        font.emWidth = w.fontWidth;
        font.cellHeight = w.fontHeight;
        font.antialiased = false;
    }
    if (!e.glyphs.Select(font)) return;
    EnsureGlyphBuffer(e);
    // BlendGlyph takes its colour from the window, so the window's is swapped for the duration. A
    // return added below must restore it.
    const int savedRed = w.red, savedGreen = w.green, savedBlue = w.blue;
    w.red = colour >> 16 & 0xFF;
    w.green = colour >> 8 & 0xFF;
    w.blue = colour & 0xFF;
    // A negative value is a pixel position: column -100 starts at x = 100. Zero still means the
    // first cell.
    int x = column < 0 ? -column : w.originX + w.pitchX * column;
    int y = line < 0 ? -line : w.originY + w.pitchY * line;
    const int extra = style == 2 ? 2 : 0;
    // Writes one pixel of plain text straight into DisplayBuffer.
    auto plot = [&](int px, int py, const uint8_t bgr[3]) {
        if (px < 0 || py < 0 || px >= s.width || py >= s.height) return;
        uint8_t* p = s.display.Row(py) + px * 3;
        p[0] = bgr[0];
        p[1] = bgr[1];
        p[2] = bgr[2];
    };
    const uint8_t black[3] = {0, 0, 0};
    const uint8_t ink[3] = {static_cast<uint8_t>(w.blue), static_cast<uint8_t>(w.green),
                            static_cast<uint8_t>(w.red)};
    for (size_t i = 0; i < text.size();) {
        // One-byte blanks are dropped without moving on; everything else is taken two bytes at a
        // time.
        if (text[i] == ' ' || text[i] == '\t') {
            ++i;
            continue;
        }
        const std::string_view ch = text.substr(i, 2);
        // A character outside the window is not drawn but still advances and wraps, so the rest of
        // the text keeps its place.
        const bool touches = x + w.pitchX >= clip.left && y + w.pitchY >= clip.top &&
                             x <= clip.right && y <= clip.bottom;
        if (touches) {
            const int cellRight = std::min(x + w.pitchX - 1 + extra, s.width - 1);
            const int cellBottom = std::min(y + w.pitchY - 1 + extra, s.height - 1);
            const int cx = std::max(x, 0), cy = std::max(y, 0);
            if (cx <= cellRight && cy <= cellBottom) {
                // Puts the composed background back under the cell first, so text drawn again in
                // place does not pile up on the old.
                s.display.Blit(cx, cy, cellRight - cx + 1, cellBottom - cy + 1, s.composition, cx,
                               cy);
            }
            if (style == 0) {
                RenderIntoGlyphBuffer(e, ch);
                // This path also fills the page stores, so the text survives the next composition;
                // stamped styles exist only in the display buffer.
                BlendGlyph(e, x, y, true);
            } else {
                const int gx = x + (w.vertical ? w.pitchX : 0);
                auto stamp = [&](int dx, int dy, const uint8_t bgr[3]) {
                    e.glyphs.Render(
                        ch, [&](int px, int py, uint8_t) { plot(gx + px + dx, y + py + dy, bgr); });
                };
                if (style == 2) {
                    // Four black copies surround (1, 1), where the ink goes last and covers their
                    // overlap. They reach 2 pixels out, which is what extra allows for.
                    stamp(1, 0, black);
                    stamp(0, 1, black);
                    stamp(2, 1, black);
                    stamp(1, 2, black);
                    stamp(1, 1, ink);
                } else {
                    stamp(0, 0, ink);
                }
            }
            ShowDisplayRect(e, x, y, cellRight, cellBottom);
        }
        i += 2;
        if (w.vertical) {
            y += w.pitchY;
        } else {
            x += w.pitchX;
        }
        // Wrap at the window's edge, taking along what may not start a line.
        const int m = e.kinsoku.Count(TwoByteCharactersAhead(text, i));
        // Counted from the window's origin even when the text began at a pixel; the maximum guards
        // against a zero pitch.
        const int at = w.vertical ? (y - w.originY) / std::max(1, w.pitchY)
                                  : (x - w.originX) / std::max(1, w.pitchX);
        const int count = w.vertical ? w.lines : w.columns;
        // With 23 columns and m = 0 the line breaks when at reaches 23, with m = 2 already at 21.
        // Nothing wraps after the last character.
        if (i < text.size() && at + m >= count) {
            // The new line starts at the window's origin, not at the column or line the text began
            // on.
            if (w.vertical) {
                x -= w.pitchX;
                y = w.originY;
            } else {
                x = w.originX;
                y += w.pitchY;
            }
        }
    }
    w.red = savedRed;
    w.green = savedGreen;
    w.blue = savedBlue;
}

}  // namespace tolv
