#include "graphics/DrawRotated.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>

#include "core/MulTable.h"
#include "core/Surface.h"

namespace tolv {
namespace {

// v in 16.16 fixed point, truncated toward zero. Values past 2^30 pixels
// (a matrix near singular, a scale of 1 %, a point far off) are held there:
// every point beyond lies outside any picture, and the steps added across
// a line stay far from overflowing.
int64_t Fixed(double v) {
    constexpr double kLimit = 70368744177664.0;  // 2^46
    return static_cast<int64_t>(std::trunc(std::clamp(v * 65536.0, -kLimit, kLimit)));
}

// The colour of source pixel (column, line), blue first, and its palette
// index for 8-bit sources (-1 otherwise).
struct Sample {
    const uint8_t* colour;
    int index;
};

Sample SampleAt(const Surface& s, int column, int line) {
    const uint8_t* row = s.Row(line);
    if (s.bitsPerPixel == 8) {
        static constexpr uint8_t kBlack[3] = {0, 0, 0};
        const int index = row[column];
        const size_t at = static_cast<size_t>(index) * 4;
        return {at + 3 <= s.palette.size() ? s.palette.data() + at : kBlack, index};
    }
    return {row + static_cast<size_t>(column) * 3, -1};
}

// The cell of the source being drawn.
struct Cell {
    int left = 0;     // its first column
    int visible = 0;  // vw: its drawn width (half the cell in alpha mode)
    int height = 0;
};

// Where the mapping starts and how it steps, in 16.16 fixed point.
struct Mapping {
    int64_t x0, x1, y0, y1;  // the target box, ends excluded
    int64_t u0, v0;          // the source point of (x0, y0)
    int64_t columnU, columnV, lineU, lineV;
};

int64_t FloorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
int64_t CeilDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && ((a < 0) == (b < 0))) ? q + 1 : q;
}

// Narrows [lo, hi) to the steps t at which 0 <= start + step * t < limit.
void Narrow(int64_t start, int64_t step, int64_t limit, int64_t& lo, int64_t& hi) {
    if (step == 0) {
        if (start < 0 || start >= limit) hi = lo;
        return;
    }
    const int64_t first = step > 0 ? CeilDiv(-start, step) : CeilDiv(limit - 1 - start, step);
    const int64_t last = step > 0 ? FloorDiv(limit - 1 - start, step) : FloorDiv(-start, step);
    lo = std::max(lo, first);
    hi = std::min(hi, last + 1);
}

// Walks the box line by line. On each line the pixels whose source point
// lies in the cell form one run, found by two divisions per line; the run
// itself is stepped through with additions only.
template <class Pixel>
void Walk(Surface& target, const Cell& cell, const Mapping& m, Pixel pixel) {
    const int64_t limitU = int64_t{cell.visible} << 16, limitV = int64_t{cell.height} << 16;
    int64_t rowU = m.u0, rowV = m.v0;
    for (int64_t ty = m.y0; ty < m.y1; ++ty, rowU += m.lineU, rowV += m.lineV) {
        int64_t lo = 0, hi = m.x1 - m.x0;
        Narrow(rowU, m.columnU, limitU, lo, hi);
        Narrow(rowV, m.columnV, limitV, lo, hi);
        if (lo >= hi) continue;
        uint8_t* d = target.Row(static_cast<int>(ty)) + (m.x0 + lo) * 3;
        int64_t u = rowU + lo * m.columnU, v = rowV + lo * m.columnV;
        for (int64_t t = lo; t < hi; ++t, d += 3, u += m.columnU, v += m.columnV)
            pixel(d, static_cast<int>(u >> 16), static_cast<int>(v >> 16));
    }
}

// The alpha rule: m is the mask pixel's blue byte.
void BlendThroughMask(uint8_t* d, const uint8_t* s, unsigned m, unsigned A) {
    if (A == 255) {
        for (int c = 0; c < 3; ++c)
            d[c] = static_cast<uint8_t>(MulTable(m, d[c]) + MulTable(255 - m, s[c]));
        return;
    }
    const unsigned a = MulTable(255 - m, A);
    for (int c = 0; c < 3; ++c)
        d[c] = static_cast<uint8_t>(MulTable(255 - a, d[c]) + MulTable(a, s[c]));
}

// The source's alpha as both draws use it: none counts as 255.
unsigned AlphaOf(const Surface& s) {
    return s.alpha < 0 ? 255 : static_cast<unsigned>(std::min(s.alpha, 255));
}

bool Drawable(const Surface& source, const Surface& target) {
    return !source.Empty() && !target.Empty() && target.bitsPerPixel == 24 &&
           (source.bitsPerPixel == 24 || source.bitsPerPixel == 8);
}

Cell CellOf(const Surface& s, bool alphaLayout) {
    const int cells = std::max(s.cellCount, 1);
    const int cw = s.width / cells;
    const int current = std::clamp(s.currentCell, 0, cells - 1);
    return Cell{current * cw, alphaLayout ? cw / 2 : cw, s.height};
}

// The target box around (x, y), reaching rx and ry, cut to the target.
bool Box(const Surface& target, int x, int y, int64_t rx, int64_t ry, Mapping& m) {
    m.x0 = std::max<int64_t>(0, x - rx);
    m.x1 = std::min<int64_t>(x + rx, target.VisibleWidth());
    m.y0 = std::max<int64_t>(0, y - ry);
    m.y1 = std::min<int64_t>(y + ry, target.height);
    return m.x0 < m.x1 && m.y0 < m.y1;
}

}  // namespace

void DrawRotated(const Surface& source, Surface& target, int x, int y, int scaleX, int scaleY,
                 int angle) {
    if (!Drawable(source, target) || scaleX == 0 || scaleY == 0) return;
    const bool paletted = source.bitsPerPixel == 8;
    const bool alphaMode = source.mode == TransparencyMode::Alpha;
    if (alphaMode && paletted) return;
    const Cell cell = CellOf(source, alphaMode);
    const int vw = cell.visible, h = cell.height;
    if (vw <= 0 || h <= 0) return;

    // Everything that needs floating point, once.
    const double radians = static_cast<double>(angle % 360) * std::numbers::pi / 180.0;
    const double co = std::cos(radians), si = std::sin(radians);
    const double kx = 100.0 / scaleX, ky = 100.0 / scaleY;
    const double wide = vw * (scaleX * 0.01), high = h * (scaleY * 0.01);
    const double reach = std::floor(0.5 * std::sqrt(wide * wide + high * high));
    // Beyond any screen: the box is cut to the target anyway.
    const int64_t r = static_cast<int64_t>(std::min(reach, 4.0e9));
    Mapping m{};
    if (!Box(target, x, y, r, r, m)) return;
    const double dx = static_cast<double>(m.x0 - x), dy = static_cast<double>(m.y0 - y);
    m.u0 = Fixed(vw / 2 + kx * (co * dx - si * dy));
    m.v0 = Fixed(h / 2 + ky * (si * dx + co * dy));
    m.columnU = Fixed(kx * co);
    m.columnV = Fixed(ky * si);
    m.lineU = Fixed(-kx * si);
    m.lineV = Fixed(ky * co);

    const unsigned A = AlphaOf(source);
    if (alphaMode) {
        Walk(target, cell, m, [&](uint8_t* d, int u, int v) {
            const uint8_t* s = source.Row(v) + static_cast<size_t>(cell.left + u) * 3;
            BlendThroughMask(d, s, s[static_cast<size_t>(vw) * 3], A);
        });
        return;
    }
    // The key modes: a colour, or a palette index for 8-bit sources.
    const bool keyed = source.mode != TransparencyMode::Copy;
    uint8_t key[3] = {0, 0, 0};
    int keyIndex = -1;
    if (source.mode == TransparencyMode::ColourKey) {
        key[0] = static_cast<uint8_t>(source.keyBlue);
        key[1] = static_cast<uint8_t>(source.keyGreen);
        key[2] = static_cast<uint8_t>(source.keyRed);
        keyIndex = source.keyIndex;
    } else if (keyed) {
        const int corner = source.mode == TransparencyMode::RightUp ? vw - 1 : 0;
        const Sample k = SampleAt(source, cell.left + corner, 0);
        std::copy_n(k.colour, 3, key);
        keyIndex = k.index;
    }
    Walk(target, cell, m, [&](uint8_t* d, int u, int v) {
        const Sample s = SampleAt(source, cell.left + u, v);
        if (keyed) {
            const bool isKey =
                paletted ? s.index == keyIndex
                         : s.colour[0] == key[0] && s.colour[1] == key[1] && s.colour[2] == key[2];
            if (isKey) return;
        }
        for (int c = 0; c < 3; ++c)
            d[c] = MulTable(A, s.colour[c]);
    });
}

void DrawAffine(const Surface& source, Surface& target, int x, int y, int a, int b, int c, int d) {
    if (!Drawable(source, target) || source.bitsPerPixel != 24) return;
    const double det = static_cast<double>(a) * d * 1e-6 - static_cast<double>(b) * c * 1e-6;
    if (std::fabs(det) < 0.001) return;
    const double k = 1.0 / det;
    const double a2 = a * k / 1000, b2 = b * k / 1000, c2 = c * k / 1000, d2 = d * k / 1000;
    const Cell cell = CellOf(source, true);
    const int vw = cell.visible, h = cell.height;
    if (vw <= 0 || h <= 0) return;
    const int64_t ex = std::llabs(int64_t{vw} * a / 2000) + std::llabs(int64_t{h} * b / 2000) + 2;
    const int64_t ey = std::llabs(int64_t{vw} * c / 2000) + std::llabs(int64_t{h} * d / 2000) + 2;
    Mapping m{};
    if (!Box(target, x, y, ex, ey, m)) return;
    const double dx = static_cast<double>(m.x0 - x), dy = static_cast<double>(m.y0 - y);
    m.u0 = Fixed(vw / 2 + d2 * dx + b2 * dy);
    m.v0 = Fixed(h / 2 + c2 * dx + a2 * dy);
    m.columnU = Fixed(d2);
    m.columnV = Fixed(c2);
    m.lineU = Fixed(b2);
    m.lineV = Fixed(a2);
    const unsigned A = AlphaOf(source);
    Walk(target, cell, m, [&](uint8_t* p, int u, int v) {
        const uint8_t* s = source.Row(v) + static_cast<size_t>(cell.left + u) * 3;
        BlendThroughMask(p, s, s[static_cast<size_t>(vw) * 3], A);
    });
}

}  // namespace tolv
