/*
 * Pixel work on whole Surfaces: recolouring key pixels, building a mask from two renderings,
 * cutting, joining, measuring, stretching and bending pictures. The functions do not call each
 * other and keep no state between calls. Some change the Surface they are given, others return a
 * new one, which stays empty when there is nothing to hold. Pixels are three bytes, blue first,
 * while colours passed as numbers have blue in the lowest byte.
 */
#include "graphics/PictureTools.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

namespace tolv {
namespace {

bool IsColour(const uint8_t* p, uint32_t rgb) {
    return p[0] == (rgb & 0xFF) && p[1] == (rgb >> 8 & 0xFF) && p[2] == (rgb >> 16 & 0xFF);
}

// Shift 0 is blue, 8 green and 16 red, the order of the bytes in a row.
int Channel(uint32_t rgb, int shift) {
    return static_cast<int>(rgb >> shift & 0xFF);
}

}  // namespace

// Works in two passes: the first finds the top and bottom lines that hold the key colour, the
// second repaints the key pixels between them. The range must be known before any colour can be
// mixed. False when the picture is not 24-bit or has no key pixel, and then nothing is changed.
bool Gradation(Surface& s, uint32_t from, uint32_t to, uint32_t key, int opacity) {
    if (s.Empty() || s.bitsPerPixel != 24) return false;
    const int vw = std::min(s.VisibleWidth(), s.width), h = s.height;
    const bool alpha = s.mode == TransparencyMode::Alpha;
    auto holdsKey = [&](int y) {
        const uint8_t* row = s.Row(y);
        for (int x = 0; x < vw; ++x) {
            if (IsColour(row + x * 3, key)) return true;
        }
        return false;
    };
    int first = -1, last = -1;
    for (int y = 0; y < h; ++y) {
        if (!holdsKey(y)) continue;
        if (first < 0) first = y;
        last = y;
    }
    if (first < 0) return false;
    const int j = last - first;
    for (int k = 0; k <= j; ++k) {
        // A single key line takes the first colour.
        auto mix = [&](int shift) {
            if (j == 0) return Channel(from, shift);
            // Lines without a key pixel inside the range still count as steps. Over j = 4, a
            // channel going from 0 to 200 is 50 at k = 1 and 200 at k = 4.
            return (Channel(from, shift) * (j - k) + Channel(to, shift) * k) / j;
        };
        const uint8_t colour[3] = {static_cast<uint8_t>(mix(0)), static_cast<uint8_t>(mix(8)),
                                   static_cast<uint8_t>(mix(16))};
        uint8_t* row = s.Row(first + k);
        for (int x = 0; x < vw; ++x) {
            uint8_t* p = row + x * 3;
            if (!IsColour(p, key)) continue;
            std::copy_n(colour, 3, p);
            // Only an alpha picture has its mask there.
            if (alpha && x + vw < s.width)
                std::fill_n(p + vw * 3, 3, static_cast<uint8_t>(opacity));
        }
    }
    return true;
}

// Takes the same picture drawn on black and on white. `white` is overwritten with the mask, and
// the result holds the black picture on the left and the mask on the right. Pictures that differ
// in size or are not 24-bit give nullopt and leave `white` as it was.
std::optional<Surface> BlackWhiteToAlpha(const Surface& black, Surface& white, bool trim) {
    if (black.Empty() || black.bitsPerPixel != 24 || white.bitsPerPixel != 24 ||
        black.width != white.width || black.height != white.height) {
        return std::nullopt;
    }
    const int w = black.width, h = black.height;
    for (int y = 0; y < h; ++y) {
        const uint8_t* b = black.Row(y);
        uint8_t* m = white.Row(y);
        for (int x = 0; x < w * 3; x += 3) {
            // The more the background shows through, the further apart the two are. An opaque
            // pixel is the same in both and gives 0; a clear one is 0 and 255 and gives 255; 100
            // on black and 155 on white give 55.
            const int t = ((m[x] + m[x + 1] + m[x + 2]) - (b[x] + b[x + 1] + b[x + 2])) / 3;
            std::fill_n(m + x, 3, static_cast<uint8_t>(t & 0xFF));
        }
    }
    int u = 0, top = 0;
    if (trim) {
        auto clearColumn = [&](int x) {
            for (int y = 0; y < h; ++y) {
                if (white.Row(y)[x * 3] != 255) return false;
            }
            return true;
        };
        auto clearLine = [&](int y) {
            const uint8_t* m = white.Row(y);
            for (int x = 0; x < w * 3; ++x) {
                if (m[x] != 255) return false;
            }
            return true;
        };
        // The same number of columns goes from both sides, so the picture keeps its middle: with 3
        // clear columns on the left and 1 on the right of 10, u is 1 and 8 columns stay. Lines are
        // cut from the top alone.
        while (u < w / 2 && clearColumn(u) && clearColumn(w - 1 - u))
            ++u;
        while (top < h && clearLine(top))
            ++top;
    }
    const int v = w - 2 * u, height = h - top;
    Surface out;
    // A wholly clear picture ends here as an empty Surface, which a caller can tell from the
    // nullopt of mismatched pictures.
    if (v <= 0 || height <= 0) return out;
    out.Create(2 * v, height);
    out.Blit(0, 0, v, height, black, u, top);
    out.Blit(v, 0, v, height, white, u, top);
    return out;
}

Surface CutArea(const Surface& s, int x, int y, int w, int h) {
    Surface out;
    if (w <= 0 || h <= 0) return out;
    out.Create(w, h);
    out.Blit(0, 0, w, h, s, x, y);
    return out;
}

// The height is that of `right`, whatever the height of `left`. Visible widths of 60 and 40 give a
// picture 100 wide with `right` starting at column 60.
Surface ChainSideBySide(const Surface& left, const Surface& right) {
    const int lw = left.VisibleWidth(), rw = right.VisibleWidth();
    Surface out;
    if (lw + rw <= 0 || right.height <= 0) return out;
    out.Create(lw + rw, right.height);
    out.Blit(0, 0, lw, left.height, left, 0, 0);
    out.Blit(lw, 0, rw, right.height, right, 0, 0);
    return out;
}

// Counts how far each pixel's channels are from those of its right neighbour; a line of 3 pixels
// adds 2 * 3 = 6 counts. The map keeps the differences in rising order. A picture that is not
// 24-bit gives the header line alone.
std::string DifferenceStatistics(const Surface& s, const std::string& sjisHeader) {
    std::map<int, int64_t> counts;
    if (s.bitsPerPixel == 24) {
        for (int y = 0; y < s.height; ++y) {
            const uint8_t* row = s.Row(y);
            for (int x = 0; x + 1 < s.width; ++x) {
                for (int c = 0; c < 3; ++c)
                    ++counts[std::abs(row[x * 3 + c] - row[(x + 1) * 3 + c])];
            }
        }
    }
    std::string out = sjisHeader + "\r\n";
    for (const auto& [difference, count] : counts)
        out += std::to_string(difference) + " = " + std::to_string(count) + "\r\n";
    return out;
}

// Both rectangles include their right and bottom edges, hence the + 1 in the sizes.
void StretchNearest(const Surface& source, const Rect& from, Surface& target, const Rect& to) {
    const int64_t sw = from.right - from.left + 1, sh = from.bottom - from.top + 1;
    const int64_t w = to.right - to.left + 1, h = to.bottom - to.top + 1;
    if (sw <= 0 || sh <= 0 || w <= 0 || h <= 0 || source.Empty() || source.bitsPerPixel != 24 ||
        target.Empty()) {
        return;
    }
    const int64_t y0 = std::max<int64_t>(to.top, 0),
                  y1 = std::min<int64_t>(to.bottom, target.height - 1);
    const int64_t x0 = std::max<int64_t>(to.left, 0),
                  x1 = std::min<int64_t>(to.right, target.width - 1);
    for (int64_t ty = y0; ty <= y1; ++ty) {
        const int64_t sy = from.top + (ty - to.top) * sh / h;
        if (sy < 0 || sy >= source.height) continue;
        const uint8_t* row = source.Row(static_cast<int>(sy));
        uint8_t* d = target.Row(static_cast<int>(ty));
        for (int64_t tx = x0; tx <= x1; ++tx) {
            // Measured from the uncut `to`, so a part hanging off the target does not shift the
            // picture. Stretching 10 columns onto -5 to 14, target column 0 takes source column 5
            // * 10 / 20 = 2. Points that fall outside the source leave the target pixel alone.
            const int64_t sx = from.left + (tx - to.left) * sw / w;
            if (sx < 0 || sx >= source.width) continue;
            std::copy_n(row + sx * 3, 3, d + tx * 3);
        }
    }
}

// Stretches each column in place about its middle, more towards the left and right edges and not
// at all at the centre.
void PanoramaWarp(Surface& s) {
    if (s.Empty() || s.bitsPerPixel != 24) return;
    const int W = s.width, H = s.height;
    std::vector<uint8_t> column(static_cast<size_t>(H) * 3);
    for (int i = 0; i < W; ++i) {
        // The number of lines cut from the top and again from the bottom of this column. With W =
        // 480 it is 0 at the centre and 19 at column 0; the lines left over are spread over the
        // full height.
        const int e =
            static_cast<int>(std::abs(std::trunc(W * (1 - std::cos((i - W / 2) * 3.14 / W)) / 24)));
        const int length = H - 2 * e;
        if (length <= 0 || e == 0) continue;
        // A copy is needed because the column is written back over itself, and lines still to be
        // read would already be changed.
        for (int y = 0; y < H; ++y)
            std::copy_n(s.Row(y) + i * 3, 3, &column[static_cast<size_t>(y) * 3]);
        // Line y of the column takes the point e + (y + 1/2) * length / H - 1/2
        // of the old one, between its two nearest lines (16.16).
        for (int y = 0; y < H; ++y) {
            const int64_t at =
                (int64_t{e} << 16) + ((2 * int64_t{y} + 1) * length << 16) / (2 * H) - (1 << 15);
            const int64_t clamped =
                std::clamp<int64_t>(at, int64_t{e} << 16, int64_t{e + length - 1} << 16);
            const int line = static_cast<int>(clamped >> 16);
            const unsigned weight = static_cast<unsigned>(clamped & 0xFFFF);
            const int next = std::min(line + 1, e + length - 1);
            uint8_t* d = s.Row(y) + i * 3;
            for (int c = 0; c < 3; ++c) {
                const unsigned a = column[static_cast<size_t>(line) * 3 + c];
                const unsigned b = column[static_cast<size_t>(next) * 3 + c];
                // The weights add up to 65536 and 32768 rounds to nearest: 100 and 200 with a
                // weight of 16384 give 125. The largest sum still fits in 32 bits.
                d[c] = static_cast<uint8_t>((a * (65536 - weight) + b * weight + 32768) >> 16);
            }
        }
    }
}

}  // namespace tolv
