/*
 * Copies one cell of a picture onto a 24-bit target, and tells whether a given pixel of that cell
 * would be skipped. The draw cuts the clip to screen and target, trims the cell's rectangle
 * against it, then hands each remaining line to a routine chosen by pixel depth, transparency mode
 * and alpha. The hit test uses the same palette check and key lookup, so a change to either
 * reaches both.
 */
#include "graphics/DrawPicture.h"

#include <algorithm>
#include <cstring>

#include "core/Surface.h"
#include "graphics/PixelLines.h"
#include "graphics/PixelRules.h"

namespace tolv {
namespace {

// 8-bit pixels: the palette gives the colour; keys compare indices.
void Line8(uint8_t* d, const uint8_t* s, int w, const uint8_t* palette, int keyIndex, int alpha) {
    for (int x = 0; x < w; ++x, d += 3) {
        const int index = s[x];
        // A keyIndex of -1 matches no byte, so every pixel is then drawn.
        if (index == keyIndex) continue;
        const uint8_t* c = palette + index * 4;
        for (int k = 0; k < 3; ++k)
            d[k] = alpha < 0 ? c[k] : rules::Blend(c[k], d[k], static_cast<unsigned>(alpha));
    }
}

// The full 256 entries are required because Line8 looks up any byte value without a bounds check:
// index 255 reads bytes 1020 to 1022.
bool IsPaletted(const Surface& s) {
    return s.bitsPerPixel == 8 && s.palette.size() == 256 * 4;
}

// The colour the key modes skip: the top-left or top-right pixel of the
// whole bitmap, or the set colour (palette indices for 8-bit pictures).
struct TransparentKey {
    uint8_t bgr[3] = {0, 0, 0};
    int index = -1;
};

// Row 0 is fetched whatever the mode, so both callers turn away empty surfaces first. The corner
// is that of the whole bitmap, hence all cells share one key. Modes without a key get index -1.
TransparentKey KeyOf(const Surface& source, bool paletted) {
    TransparentKey k;
    const uint8_t* top = source.Row(0);
    switch (source.mode) {
        case TransparencyMode::LeftUp:
        case TransparencyMode::RightUp: {
            const int col = source.mode == TransparencyMode::LeftUp ? 0 : source.width - 1;
            if (paletted) {
                k.index = top[col];
            } else {
                std::memcpy(k.bgr, top + col * 3, 3);
            }
            break;
        }
        case TransparencyMode::ColourKey:
            k.bgr[0] = static_cast<uint8_t>(source.keyBlue);
            k.bgr[1] = static_cast<uint8_t>(source.keyGreen);
            k.bgr[2] = static_cast<uint8_t>(source.keyRed);
            k.index = source.keyIndex;
            break;
        default:
            break;
    }
    return k;
}

}  // namespace

bool PixelTransparent(const Surface& source, int x, int y) {
    if (source.Empty() || x < 0 || y < 0 || x >= source.VisibleWidth() || y >= source.height)
        return true;
    const bool paletted = IsPaletted(source);
    if (source.bitsPerPixel != 24 && !paletted) return true;
    // The surface is const here, so the cell is held to range in a local, matching what
    // DrawPicture stores back.
    const int cell = std::clamp(source.currentCell, 0, std::max(source.cellCount, 1) - 1);
    const int column = cell * source.CellWidth() + x;
    const uint8_t* row = source.Row(y);
    switch (source.mode) {
        case TransparencyMode::Copy:
            return false;
        case TransparencyMode::Alpha:
            // The mask half: white (blue above 240) is see-through.
            return paletted || row[(column + source.VisibleWidth()) * 3] > 240;
        default: {
            const TransparentKey k = KeyOf(source, paletted);
            if (paletted) return row[column] == k.index;
            return std::memcmp(row + column * 3, k.bgr, 3) == 0;
        }
    }
}

void DrawPicture(Surface& source, Surface& target, const Rect* clip, int x, int y, int screenWidth,
                 int screenHeight) {
    if (source.Empty() || target.Empty() || target.bitsPerPixel != 24) return;
    // Right and bottom are inclusive, hence the - 1 here and the + 1 where widths are cut below.
    Rect c = clip ? *clip : Rect{0, 0, target.width - 1, target.height - 1};
    c.left = std::max(c.left, 0);
    c.top = std::max(c.top, 0);
    c.right = std::min(c.right, screenWidth - 1);
    c.bottom = std::min(c.bottom, screenHeight - 1);
    // Never beyond the target itself either, whatever the screen size says.
    c.right = std::min(c.right, target.width - 1);
    c.bottom = std::min(c.bottom, target.height - 1);

    // The corrected cell stays in the source, even when the picture then turns out to lie wholly
    // outside the clip.
    if (source.cellCount < 1) source.cellCount = 1;
    if (source.currentCell >= source.cellCount) source.currentCell = source.cellCount - 1;
    if (source.currentCell < 0) source.currentCell = 0;

    // Only 24-bit pictures and 8-bit pictures with a palette are drawn.
    const bool paletted = IsPaletted(source);
    if (source.bitsPerPixel != 24 && !paletted) return;
    const bool alphaMode = source.mode == TransparencyMode::Alpha;
    if (alphaMode && paletted) return;

    // -1 marks no alpha: Line8 and the copy branch then store colours unblended.
    const int alpha = source.alpha < 0 ? -1 : std::min(source.alpha, 255);
    const int visible = source.VisibleWidth();
    // Worked out wide: a sprite may stand anywhere in the int range.
    int64_t wide = visible, high = source.height;
    int64_t fromX = int64_t{source.currentCell} * source.CellWidth(), fromY = 0;
    int64_t px = x, py = y;
    // Cutting the left edge moves the source start by the same amount: with c.left = 0, x = -10
    // and a visible width of 32, wide becomes 22, starting 10 columns into the cell.
    if (px < c.left) {
        wide -= c.left - px;
        fromX += c.left - px;
        px = c.left;
    }
    if (py < c.top) {
        high -= c.top - py;
        fromY += c.top - py;
        py = c.top;
    }
    // With px = 630, wide = 32 and c.right = 639, the last column would be 661, so wide becomes
    // 10. A picture wholly past the edge gives zero or less and is dropped below.
    if (px + wide - 1 > c.right) wide = c.right - px + 1;
    if (py + high - 1 > c.bottom) high = c.bottom - py + 1;
    if (wide <= 0 || high <= 0) return;
    // Inside the target now, so every value fits an int.
    const int w = static_cast<int>(wide), h = static_cast<int>(high);
    const int sx = static_cast<int>(fromX), sy = static_cast<int>(fromY);
    x = static_cast<int>(px);
    y = static_cast<int>(py);

    const int bytes = paletted ? 1 : 3;
    const TransparentKey k = KeyOf(source, paletted);
    const uint8_t* key = k.bgr;
    const int keyIndex = k.index;

    const PixelLineRules& lines = PixelLines();
    for (int line = 0; line < h; ++line) {
        uint8_t* d = target.Row(y + line) + x * 3;
        const uint8_t* srow = source.Row(sy + line);
        const uint8_t* s = srow + sx * bytes;
        if (paletted) {
            Line8(d, s, w, source.palette.data(),
                  source.mode == TransparencyMode::Copy ? -1 : keyIndex, alpha);
        } else if (alphaMode) {
            lines.mask(d, s, s + visible * 3, w, alpha, source.premultiplied);
        } else if (source.mode == TransparencyMode::Copy) {
            if (alpha < 0) {
                std::memcpy(d, s, static_cast<size_t>(w) * 3);
            } else {
                // The count here is in bytes, not pixels, since all three channels blend alike.
                lines.blend(d, s, w * 3, static_cast<unsigned>(alpha));
            }
        } else {
            lines.key(d, s, w, key, alpha);
        }
    }
}

}  // namespace tolv
