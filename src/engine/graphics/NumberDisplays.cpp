#include "engine/graphics/NumberDisplays.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "core/MulTable.h"
#include "core/ShiftJis.h"
#include "engine/Engine.h"
#include "engine/text/TextDrawing.h"

namespace tolv {
namespace {

// Larger characters would only make a huge scratch area for nothing.
constexpr int kMaxDisplayCharSide = 1024;

bool Meets(const NumberDisplay& d, const Rect& r) {
    return d.x <= r.right && d.x + 3 * d.charWidth >= r.left && d.y <= r.bottom &&
           d.y + d.charHeight >= r.top;
}

// The digits drawn white on black three times larger, then filtered down
// and blended over the composition in the display's colour.
void DrawNumberDisplay(Engine& e, const NumberDisplay& d, const std::string& fontFile) {
    const int w = d.charWidth, h = d.charHeight;
    if (w < 1 || h < 1 || w > kMaxDisplayCharSide || h > kMaxDisplayCharSide) return;
    GlyphFont font;
    font.file = fontFile;
    font.emWidth = 6 * w;  // a half-width digit is 3w wide at three times the size
    font.cellHeight = 3 * h;
    if (!e.glyphs.Select(font)) return;
    char digits[16];
    std::snprintf(digits, sizeof digits, "%3d", d.value);
    // Only three digits fit the area; a longer value shows its first three.
    Surface scratch;
    scratch.Create(9 * w, 3 * h);
    e.glyphs.RenderInto(scratch, digits, 0);
    const std::vector<uint8_t> k = FilteredCoverage(scratch, 3 * w, h);
    Surface& out = e.screen.composition;
    const uint8_t ink[3] = {static_cast<uint8_t>(d.colour & 0xFF),
                            static_cast<uint8_t>(d.colour >> 8 & 0xFF),
                            static_cast<uint8_t>(d.colour >> 16 & 0xFF)};
    for (int j = 0; j < h; ++j) {
        const int y = d.y + j;
        if (y < 0 || y >= out.height) continue;
        uint8_t* row = out.Row(y);
        for (int i = 0; i < 3 * w; ++i) {
            const int x = d.x + i;
            if (x < 0 || x >= out.width) continue;
            const unsigned a = k[static_cast<size_t>(j) * 3 * w + i];
            uint8_t* p = row + x * 3;
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<uint8_t>(
                    std::min(255, MulTable(p[c], 255 - a) + MulTable(ink[c], a)));
        }
    }
}

}  // namespace

void DrawNumberDisplays(Engine& e, const Rect& r) {
    std::string fontFile;
    std::optional<KeepCurrentFont> keep;
    for (const NumberDisplay& d : e.play.scene.numbers) {
        if (d.x == -1 || !Meets(d, r)) continue;
        if (fontFile.empty()) {
            fontFile = e.platform.host.FontFile(Utf8ToSjis("ＭＳ ゴシック"));
            keep.emplace(e.glyphs);
        }
        DrawNumberDisplay(e, d, fontFile);
    }
}

}  // namespace tolv
