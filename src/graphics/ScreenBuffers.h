#pragma once
// The screen-sized pictures the engine keeps for the whole run.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "graphics/Surface.h"

namespace tolv {

struct ScreenBuffers {
    int width = 640;                    // ScreenWidth
    int height = 480;                   // ScreenHeight
    Surface display;                    // DisplayBuffer: what the window shows
    Surface composition;                // CompositionBuffer
    Surface background;                 // BackgroundBuffer
    Surface glyph;                      // GlyphBuffer
    Surface snapshot;                   // EffectSnapshot
    Surface textLayer;                  // TextLayer
    std::vector<uint8_t> textCoverage;  // TextCoverageMap, one byte a pixel

    // Creates the buffers in start-up order at the current screen size.
    void CreateSurfaces() {
        display.Create(width, height);
        composition.Create(width, height);
        background.Create(width, height);
        glyph.Create(128, 128);
        snapshot.Create(width, height);
    }
    void CreateTextLayer() {
        textLayer.Create(width, height);
        textCoverage.assign(static_cast<size_t>(width) * height, 0);
    }
    // Paints every screen buffer black and clears the text coverage.
    void PaintBlack() {
        for (Surface* s : {&display, &composition, &background, &snapshot, &textLayer})
            std::fill(s->pixels.begin(), s->pixels.end(), 0);
        std::fill(textCoverage.begin(), textCoverage.end(), 0);
    }
};

}  // namespace tolv
