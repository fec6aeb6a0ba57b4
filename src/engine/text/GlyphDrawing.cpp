/*
 * Turns characters into pixels, for the text window and for string pictures. Window text is
 * rendered at three times its size into a shared glyph buffer, filtered down to one coverage byte
 * per pixel, and blended into the display; page text also goes into the text layer and coverage
 * map. Ruby takes the same path with the window's font fields swapped for a while, whereas string
 * pictures select a font and fill a buffer of their own. The window's font fields and the
 * renderer's selected font must agree, so MakeLineFont has to follow a change of face, size, bold
 * or writing mode before window text is drawn.
 */
#include "engine/text/GlyphDrawing.h"

#include <algorithm>
#include <vector>

#include "core/MulTable.h"
#include "core/ShiftJis.h"
#include "engine/Engine.h"
#include "engine/text/TextDrawing.h"

namespace tolv {

namespace {

// The characters drawn white into GlyphBuffer (the part a character uses
// cleared first), merged by maximum; bold draws them again one pixel to the right.
void RenderIntoGlyphBuffer(Engine& e, std::string_view chars) {
    Surface& g = e.screen.glyph;
    // Bytes to clear per row: three pixels per output column plus one for bold's shift, at three
    // bytes a pixel. The buffer may be larger than this font needs, so both loops stop at the part
    // in use.
    const int used = std::min(g.width, 3 * e.play.textWindow.fontWidth + 1) * 3;
    for (int y = 0; y < std::min(g.height, 3 * e.play.textWindow.fontHeight); ++y)
        std::fill(g.Row(y), g.Row(y) + used, 0);
    e.glyphs.RenderInto(g, chars, 0);
    if (e.play.textWindow.bold) e.glyphs.RenderInto(g, chars, 1);
}

std::vector<uint8_t> Coverage(const Engine& e) {
    return FilteredCoverage(e.screen.glyph, e.play.textWindow.fontWidth,
                            e.play.textWindow.fontHeight);
}

}  // namespace

std::string FileOfFace(Engine& e, const std::string& face) {
    const std::string bare = !face.empty() && face[0] == '@' ? face.substr(1) : face;
    return e.platform.host.FontFile(bare);
}

// Only ever grows, each axis on its own, so switching to a small ruby font and back does not
// allocate again. Callers must therefore not take the buffer's size for the font's.
void EnsureGlyphBuffer(Engine& e) {
    const TextWindow& w = e.play.textWindow;
    Surface& g = e.screen.glyph;
    if (g.width < 3 * w.fontWidth || g.height < 3 * w.fontHeight) {
        g.Create(std::max(g.width, 3 * w.fontWidth), std::max(g.height, 3 * w.fontHeight));
    }
}

void Darken(uint8_t* p, unsigned k) {
    for (int c = 0; c < 3; ++c)
        p[c] = Mul(p[c], 255 - k);
}

Ink PageInk(const TextWindow& w) {
    return Ink{w.TextColour(), true};
}

// Expects `k` to hold exactly font width x font height bytes for the window's present size; this
// is not checked here, so callers check it or build it to that size.
void BlendCoverage(Engine& e, const std::vector<uint8_t>& k, int x, int y, bool instant,
                   const Ink& ink) {
    const TextWindow& w = e.play.textWindow;
    ScreenBuffers& s = e.screen;
    const int W = s.width, H = s.height;
    const bool custom = w.shadow && w.shadowDistanceOn;
    auto inside = [W, H](int px, int py) { return px >= 0 && py >= 0 && px < W && py < H; };
    // The offset shadow of the whole character is laid down first, so that the ink blended
    // afterwards covers it where the two overlap.
    if (custom) {
        for (int j = 0; j < w.fontHeight; ++j) {
            for (int i = 0; i < w.fontWidth; ++i) {
                const int px = x + i + w.shadowDx, py = y + j + w.shadowDy;
                if (inside(px, py)) Darken(s.display.Row(py) + px * 3, k[j * w.fontWidth + i]);
            }
        }
    }
    // Screen pixels are stored blue first: 0xFFFF40 becomes the bytes 40, FF, FF.
    const uint8_t colour[3] = {static_cast<uint8_t>(ink.colour & 0xFF),
                               static_cast<uint8_t>(ink.colour >> 8 & 0xFF),
                               static_cast<uint8_t>(ink.colour >> 16 & 0xFF)};
    const int fw = w.fontWidth, fh = w.fontHeight;
    const bool shadowRight = w.shadow && !custom;
    // With a font 24 wide, x = -5 leaves columns 5 to 23, and x = 630 on a 640-pixel screen leaves
    // columns 0 to 9.
    const int i0 = std::max(0, -x), i1 = std::min(fw, W - x);  // the columns on the screen
    // Must come before the byte count below: a negative width converted to size_t would ask for an
    // enormous scratch row.
    if (i0 >= i1) return;
    if (ink.pageStores) s.textBlank = false;
    // Each row is done byte by byte without branches: the coverage spread
    // over the three bytes of its pixel, and the one-pixel shadow a pixel
    // casts on its right neighbour applied before that neighbour's own
    // blend, as drawing from left to right would.
    const size_t bytes = static_cast<size_t>(i1 - i0) * 3;
    // Without the page's stores the text layer's row goes to a scratch row.
    std::vector<uint8_t> scratch(bytes * (ink.pageStores ? 3 : 4), 255);
    // `keep` is how much of the background survives, `shade` how much survives the neighbour's
    // shadow, and `inkBytes` the colour repeated per pixel. The initial 255 in `shade` means no
    // shadow, and it stays that way when the one-pixel shadow is off.
    uint8_t* keep = scratch.data();
    uint8_t* shade = keep + bytes;
    uint8_t* inkBytes = shade + bytes;
    uint8_t* unkeptText = inkBytes + bytes;
    for (size_t b = 0; b < bytes; ++b)
        inkBytes[b] = colour[b % 3];
    for (int j = std::max(0, -y); j < std::min(fh, H - y); ++j) {
        const int py = y + j;
        uint8_t* d = s.display.Row(py) + (x + i0) * 3;
        const uint8_t* row = k.data() + static_cast<size_t>(j) * fw + i0;
        uint8_t* t = unkeptText;
        if (ink.pageStores) {
            t = s.textLayer.Row(py) + (x + i0) * 3;
            // The coverage map stores its rows from the bottom up, unlike the display and the text
            // layer, hence H - 1 - py.
            uint8_t* map = s.textCoverage.data() + static_cast<size_t>(H - 1 - py) * W + (x + i0);
            std::copy(row, row + (i1 - i0), map);
        }
        for (size_t b = 0, i = 0; b < bytes; b += 3, ++i)
            keep[b] = keep[b + 1] = keep[b + 2] = static_cast<uint8_t>(255 - row[i]);
        // Shifted by one pixel, each column's `keep` becomes the shade of the column to its right.
        // The first visible column keeps 255.
        if (shadowRight) std::copy(keep, keep + bytes - 3, shade + 3);
        for (size_t b = 0; b < bytes; ++b) {
            const uint8_t text = Mul(inkBytes[b], 255u - keep[b]);
            // The text layer receives the ink already multiplied by its coverage, without any
            // background, and replaces what was there. The sum for the display is capped because
            // it would otherwise wrap round in a byte.
            t[b] = text;
            d[b] = static_cast<uint8_t>(
                std::min(255u, Mul(Mul(d[b], shade[b]), keep[b]) + unsigned{text}));
        }
        // The last visible column casts its shadow outside the cell, onto the next screen pixel if
        // there is one. It is darkened on the display only.
        if (shadowRight && x + i1 < W) Darken(d + bytes, row[i1 - i0 - 1]);
    }
    if (!instant) {
        ShowDisplayRect(e, x, y, x + w.fontWidth - 1 + (custom ? w.shadowDx : 0),
                        y + w.fontHeight - 1 + (custom ? w.shadowDy : 0));
    }
}

// The result belongs to the font selected at the moment, so that must be the window's. When the
// coverage is already kept, the glyph buffer is left alone and may still hold another character.
const std::vector<uint8_t>& CharacterCoverage(Engine& e, std::string_view chars) {
    return e.glyphs.Kept(chars, [&] {
        EnsureGlyphBuffer(e);
        RenderIntoGlyphBuffer(e, chars);
        return Coverage(e);
    });
}

void DrawPlainText(Engine& e, Surface& target, std::string_view chars, int x, int y,
                   const uint8_t ink[3], bool outlined) {
    static constexpr uint8_t kBlack[3] = {0, 0, 0};
    auto stamp = [&](int dx, int dy, const uint8_t bgr[3]) {
        // The coverage passed by the renderer is ignored: each pixel it reports is written in full
        // colour, with clipping done pixel by pixel.
        e.glyphs.Render(chars, [&](int px, int py, uint8_t) {
            px += x + dx;
            py += y + dy;
            if (px < 0 || py < 0 || px >= target.width || py >= target.height) return;
            std::copy(bgr, bgr + 3, target.Row(py) + px * 3);
        });
    };
    // Four black copies surround the centre at (1, 1), and the ink goes last so that it stays on
    // top. An outlined character therefore sits one pixel right of and below a plain one, and
    // reaches two pixels further each way.
    if (outlined) {
        stamp(1, 0, kBlack);
        stamp(0, 1, kBlack);
        stamp(2, 1, kBlack);
        stamp(1, 2, kBlack);
        stamp(1, 1, ink);
    } else {
        stamp(0, 0, ink);
    }
}

void MakeLineFont(Engine& e) {
    const TextWindow& w = e.play.textWindow;
    GlyphFont font;
    font.file = FileOfFace(e, w.currentFace);
    font.emWidth = 3 * w.fontWidth;
    font.cellHeight = 3 * w.fontHeight;
    font.bold = w.bold;
    font.vertical = w.vertical;
    if (!e.glyphs.Select(font)) {
        ThrowScriptFault(
            "エラー", Format("フォント%sで文字を描けません（日本語のフォントが見つかりません）。",
                             SjisToUtf8(w.currentFace).c_str()));
    }
    EnsureGlyphBuffer(e);
}

void DrawGlyph(Engine& e, std::string_view twoBytes, int x, int y, bool instant) {
    const std::vector<uint8_t>& k = CharacterCoverage(e, twoBytes);
    // Coverage of another size means the window's size changed without MakeLineFont; drawing
    // nothing avoids reading past its end.
    if (k.size() != static_cast<size_t>(e.play.textWindow.fontWidth) * e.play.textWindow.fontHeight)
        return;
    BlendCoverage(e, k, x, y, instant, PageInk(e.play.textWindow));
}

void DrawGlyphOnDisplay(Engine& e, std::string_view twoBytes, int x, int y, int colour) {
    const std::vector<uint8_t>& k = CharacterCoverage(e, twoBytes);
    if (k.size() != static_cast<size_t>(e.play.textWindow.fontWidth) * e.play.textWindow.fontHeight)
        return;
    BlendCoverage(e, k, x, y, false, Ink{colour, false});
}

// Filters whatever the glyph buffer holds now, bypassing the kept coverage, so the buffer must
// already be filled at three times the window's font size.
void BlendGlyph(Engine& e, int x, int y, bool instant) {
    BlendCoverage(e, Coverage(e), x, y, instant, PageInk(e.play.textWindow));
}

void DrawRuby(Engine& e, std::string_view ruby, int x, int y, int blockWidth, int rubyWidth,
              int rubyHeight, const std::string& face, const BacklogInk* backlog) {
    TextWindow& w = e.play.textWindow;
    // An odd last byte is not counted. A count of zero returns below, before the vertical pitch
    // divides by it and before the font fields are swapped.
    const int count = static_cast<int>(ruby.size()) / 2;
    // Ruby larger than the screen has nowhere to go.
    if (count == 0 || rubyWidth < 1 || rubyHeight < 1 || rubyWidth > e.screen.width ||
        rubyHeight > e.screen.height) {
        return;
    }
    // The ruby font stands in for the line's while the ruby is drawn.
    const int fontWidth = w.fontWidth, fontHeight = w.fontHeight;
    const bool bold = w.bold;
    const std::string lineFace = w.currentFace;
    w.fontWidth = rubyWidth;
    w.fontHeight = rubyHeight;
    w.bold = true;
    // An empty face keeps the line's own; a vertical line marks the face with "@", which
    // FileOfFace strips again when looking up the file.
    if (!face.empty()) w.currentFace = w.vertical ? "@" + face : face;
    MakeLineFont(e);
    // Positions are worked out in 64 bits: a wide block spreads its
    // characters far off the screen, where nothing is drawn.
    constexpr int64_t kFar = 1 << 28;
    auto put = [&](std::string_view c, int64_t px, int64_t py) {
        // Checked while still in 64 bits, so that the narrowing to int below cannot lose anything.
        if (px < -kFar || px > kFar || py < -kFar || py > kFar) return;
        const int cx = static_cast<int>(px), cy = static_cast<int>(py);
        if (!backlog) {
            DrawGlyph(e, c, cx, cy, false);
            return;
        }
        const Rect& clip = backlog->clip;
        if (px + rubyWidth >= clip.left && py + rubyHeight >= clip.top && px <= clip.right &&
            py <= clip.bottom) {
            DrawGlyphOnDisplay(e, c, cx, cy, backlog->colour);
        }
    };
    // Vertical ruby runs down the right side of its base. `fontWidth` is the saved width of the
    // base, since the window's field now holds the ruby's. The pitch never falls below the ruby's
    // height, so characters do not overlap.
    if (w.vertical) {
        const int64_t p = std::max(blockWidth / count / 2, rubyHeight);
        const int64_t shift = (p - rubyHeight) / 2;
        for (int i = 0; i < count; ++i)
            put(ruby.substr(static_cast<size_t>(2 * i), 2), int64_t{x} + fontWidth,
                y + i * p + shift);
    } else {
        // Three characters (6 bytes) over a block of 72 give a pitch of 144 / 7 = 20; at a ruby
        // width of 12 the shift is 4, so they start at x + 4, x + 24 and x + 44. When the pitch is
        // no wider than a character, the shift is 0.
        const int64_t p = 2 * int64_t{blockWidth} / (static_cast<int64_t>(ruby.size()) + 1);
        const int64_t shift = p > rubyWidth ? (p - rubyWidth) / 2 : 0;
        for (int i = 0; i < count; ++i)
            put(ruby.substr(static_cast<size_t>(2 * i), 2), x + i * p + shift,
                int64_t{y} - rubyHeight);
    }
    w.fontWidth = fontWidth;
    w.fontHeight = fontHeight;
    w.bold = bold;
    w.currentFace = lineFace;
    // Putting the fields back is not enough: the renderer still has the ruby font selected, and
    // the rest of the line needs its own.
    MakeLineFont(e);
}

// Reads 3 x width columns and 3 x height rows of a 24-bit picture, so `g` must be at least that
// large.
std::vector<uint8_t> FilteredCoverage(const Surface& g, int width, int height) {
    std::vector<uint8_t> k(static_cast<size_t>(width) * height);
    for (int j = 0; j < height; ++j) {
        const uint8_t* r0 = g.Row(3 * j);
        const uint8_t* r1 = g.Row(3 * j + 1);
        const uint8_t* r2 = g.Row(3 * j + 2);
        for (int i = 0; i < width; ++i) {
            const int c = 9 * i;  // the blue byte of column 3i
            const int sum = r0[c] + 2 * r0[c + 3] + r0[c + 6] + 2 * r1[c] + 4 * r1[c + 3] +
                            2 * r1[c + 6] + r2[c] + 2 * r2[c + 3] + r2[c + 6];
            // The weights add up to 16, so a fully white block gives 255 * 16 >> 4 = 255 and the
            // result always fits a byte.
            k[static_cast<size_t>(j) * width + i] = static_cast<uint8_t>(sum >> 4);
        }
    }
    return k;
}
// Leaves its own font selected in the renderer, so window text drawn afterwards needs MakeLineFont
// first. Pictures that are not 24-bit are left untouched.
void DrawStringLine(Engine& e, Surface& target, std::string_view text, int x, int y, int colour,
                    const SpriteFont& font, int style) {
    const TextWindow& w = e.play.textWindow;
    // Width -1: the text window's face, size, bold and shadow.
    const bool own = font.width != -1;
    const int cw = own ? font.width : w.fontWidth, ch = own ? font.height : w.fontHeight;
    const int advance = own ? font.pitchX : w.pitchX;
    const bool shadow = own ? font.shadow : w.shadow;
    if (cw < 1 || ch < 1 || target.bitsPerPixel != 24) return;
    GlyphFont glyphFont;
    glyphFont.file = FileOfFace(e, own ? font.face : w.currentFace);
    glyphFont.bold = own ? font.bold : w.bold;
    // Only style 0 is filtered down from three times the size; the other styles are rendered at
    // their final size.
    glyphFont.emWidth = style == 0 ? 3 * cw : cw;
    glyphFont.cellHeight = style == 0 ? 3 * ch : ch;
    glyphFont.antialiased = style == 0;
    // Unlike MakeLineFont, a font that cannot be selected is no script error here: the text is
    // simply not drawn.
    if (!e.glyphs.Select(glyphFont)) return;
    const uint8_t ink[3] = {static_cast<uint8_t>(colour & 0xFF),
                            static_cast<uint8_t>(colour >> 8 & 0xFF),
                            static_cast<uint8_t>(colour >> 16 & 0xFF)};
    Surface glyph;
    for (size_t i = 0; i < text.size();) {
        // A lead byte at the very end of the text has no partner and is taken as a single
        // character.
        const bool pair = IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size();
        const std::string_view c = text.substr(i, pair ? 2 : 1);
        i += c.size();
        if (style == 0) {
            // A character's coverage is kept with its font: a text drawn in
            // several colours renders each character once.
            const std::vector<uint8_t>& k = e.glyphs.Kept(c, [&] {
                // Created at the first character that has to be rendered, with one spare column
                // for bold's shift.
                if (glyph.Empty()) glyph.Create(3 * cw + 1, 3 * ch);
                std::fill(glyph.pixels.begin(), glyph.pixels.end(), 0);
                e.glyphs.RenderInto(glyph, c, 0);
                if (glyphFont.bold) e.glyphs.RenderInto(glyph, c, 1);
                return FilteredCoverage(glyph, cw, ch);
            });
            // Rows and columns cut to the picture; a column just left of it
            // still casts its shadow into it. Uncovered pixels change nothing.
            const int rows = k.size() == static_cast<size_t>(cw) * ch ? ch : 0;
            // At x = -3 this starts with column 2, which lands at -1: its ink is skipped below,
            // but its shadow still falls on pixel 0.
            const int i0 = std::max(0, -x - 1), i1 = std::min(cw, target.width - x);
            for (int j = std::max(0, -y); j < std::min(rows, target.height - y); ++j) {
                uint8_t* line = target.Row(y + j);
                const uint8_t* coverage = k.data() + static_cast<size_t>(j) * cw;
                // Must run from left to right: a pixel's shadow darkens its right neighbour before
                // that neighbour's ink is blended, so the shadow never dulls the ink.
                for (int i2 = i0; i2 < i1; ++i2) {
                    const unsigned kk = coverage[i2];
                    if (kk == 0) continue;
                    const int px = x + i2;
                    if (px >= 0) {
                        uint8_t* p = line + px * 3;
                        for (int b = 0; b < 3; ++b)
                            p[b] = static_cast<uint8_t>(
                                std::min(255, Mul(p[b], 255 - kk) + Mul(ink[b], kk)));
                    }
                    if (shadow && px + 1 < target.width) Darken(line + (px + 1) * 3, kk);
                }
            }
        } else {
            DrawPlainText(e, target, c, x, y, ink, style == 2);
        }
        // A single-byte character moves on by half a pitch, rounded down: 13 for a pitch of 26 or
        // 27.
        x += pair ? advance : advance / 2;
    }
}

}  // namespace tolv
