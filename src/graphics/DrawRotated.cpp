#include "graphics/DrawRotated.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "core/MulTable.h"
#include "core/Surface.h"

namespace tolv {
namespace {

int64_t Fixed(double v) {
    return static_cast<int64_t>(std::trunc(v * 65536.0));
}

// The colour of source pixel (column, line) as blue, green, red.
struct Sample {
    const uint8_t* colour;
    int index;  // palette index of 8-bit sources, else -1
};

Sample SampleAt(const Surface& s, int column, int line) {
    const uint8_t* row = s.Row(line);
    if (s.bitsPerPixel == 8) {
        const int index = row[column];
        const size_t at = static_cast<size_t>(index) * 4;
        static constexpr uint8_t kBlack[3] = {0, 0, 0};
        return {at + 3 <= s.palette.size() ? s.palette.data() + at : kBlack, index};
    }
    return {row + static_cast<size_t>(column) * 3, -1};
}

}  // namespace

void DrawRotated(const Surface& source, Surface& target, int x, int y, int scaleX, int scaleY,
                 int angle) {
    if (source.Empty() || target.Empty() || target.bitsPerPixel != 24) return;
    if (scaleX == 0 || scaleY == 0) return;
    const bool paletted = source.bitsPerPixel == 8;
    if (!paletted && source.bitsPerPixel != 24) return;
    const bool alphaMode = source.mode == TransparencyMode::Alpha;
    if (alphaMode && paletted) return;
    const int cells = std::max(source.cellCount, 1);
    const int cw = source.width / cells;
    const int vw = alphaMode ? cw / 2 : cw;
    const int h = source.height;
    if (vw <= 0 || h <= 0) return;
    const int cell = std::clamp(source.currentCell, 0, cells - 1);
    const int cellLeft = cell * cw;

    // Everything that needs floating point, once.
    const double radians = static_cast<double>(angle % 360) * std::numbers::pi / 180.0;
    const double co = std::cos(radians), si = std::sin(radians);
    const double kx = 100.0 / scaleX, ky = 100.0 / scaleY;
    const double wide = vw * scaleX * 0.01, high = h * scaleY * 0.01;
    const int64_t reach =
        static_cast<int64_t>(std::floor(0.5 * std::sqrt(wide * wide + high * high)));
    const int64_t x0 = std::max<int64_t>(0, x - reach);
    const int64_t x1 = std::min<int64_t>(x + reach, target.VisibleWidth());
    const int64_t y0 = std::max<int64_t>(0, y - reach);
    const int64_t y1 = std::min<int64_t>(y + reach, target.height);
    if (x0 >= x1 || y0 >= y1) return;
    const double dx = static_cast<double>(x0 - x), dy = static_cast<double>(y0 - y);
    int64_t rowU = Fixed(vw / 2 + kx * (co * dx - si * dy));
    int64_t rowV = Fixed(h / 2 + ky * (si * dx + co * dy));
    const int64_t columnStepU = Fixed(kx * co), columnStepV = Fixed(ky * si);
    const int64_t lineStepU = Fixed(-kx * si), lineStepV = Fixed(ky * co);
    const int64_t limitU = int64_t{vw} << 16, limitV = int64_t{h} << 16;

    const unsigned A = source.alpha < 0 ? 255 : static_cast<unsigned>(std::min(source.alpha, 255));
    // The key of the key modes: a colour, or a palette index for 8-bit sources.
    bool keyed = false;
    uint8_t key[3] = {0, 0, 0};
    int keyIndex = -1;
    if (!alphaMode && source.mode != TransparencyMode::Copy) {
        keyed = true;
        if (source.mode == TransparencyMode::ColourKey) {
            key[0] = static_cast<uint8_t>(source.keyBlue);
            key[1] = static_cast<uint8_t>(source.keyGreen);
            key[2] = static_cast<uint8_t>(source.keyRed);
            keyIndex = source.keyIndex;
        } else {
            const int corner = source.mode == TransparencyMode::RightUp ? vw - 1 : 0;
            const Sample k = SampleAt(source, cellLeft + corner, 0);
            std::copy_n(k.colour, 3, key);
            keyIndex = k.index;
        }
    }

    for (int64_t ty = y0; ty < y1; ++ty, rowU += lineStepU, rowV += lineStepV) {
        uint8_t* d = target.Row(static_cast<int>(ty)) + x0 * 3;
        int64_t u = rowU, v = rowV;
        for (int64_t tx = x0; tx < x1; ++tx, d += 3, u += columnStepU, v += columnStepV) {
            if (u < 0 || u >= limitU || v < 0 || v >= limitV) continue;
            const int column = cellLeft + static_cast<int>(u >> 16);
            const int line = static_cast<int>(v >> 16);
            const Sample s = SampleAt(source, column, line);
            if (alphaMode) {
                const unsigned m = source.Row(line)[static_cast<size_t>(column + vw) * 3];
                if (A == 255) {
                    for (int c = 0; c < 3; ++c)
                        d[c] = static_cast<uint8_t>(MulTable(m, d[c]) +
                                                    MulTable(255 - m, s.colour[c]));
                } else {
                    const unsigned a = MulTable(255 - m, A);
                    for (int c = 0; c < 3; ++c)
                        d[c] = static_cast<uint8_t>(MulTable(255 - a, d[c]) +
                                                    MulTable(a, s.colour[c]));
                }
                continue;
            }
            if (keyed) {
                const bool isKey = paletted ? s.index == keyIndex
                                            : s.colour[0] == key[0] && s.colour[1] == key[1] &&
                                                  s.colour[2] == key[2];
                if (isKey) continue;
            }
            for (int c = 0; c < 3; ++c)
                d[c] = MulTable(A, s.colour[c]);
        }
    }
}

}  // namespace tolv
