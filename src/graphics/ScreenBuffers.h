#pragma once
// The screen-sized pictures the engine keeps for the whole run, and the
// rectangle of the screen that has changed since it was last shown.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/Rect.h"
#include "core/Surface.h"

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
    // Nothing drawn into TextLayer since it was last cleared: the window's
    // composition then has no text to blend. Whatever writes TextLayer or
    // TextCoverageMap clears it.
    bool textBlank = true;
    Surface screenshot;  // ScreenshotBuffer, made on demand
    Surface window;      // what the window shows now (effects draw here step by step)
    Rect updateRect;     // UpdateRect; all zero = empty

    // Creates the buffers in start-up order at the current screen size.
    void CreateSurfaces() {
        display.Create(width, height);
        composition.Create(width, height);
        background.Create(width, height);
        glyph.Create(128, 128);
        snapshot.Create(width, height);
        window.Create(width, height);
    }
    void CreateTextLayer() {
        textLayer.Create(width, height);
        textCoverage.assign(static_cast<size_t>(width) * height, 0);
        textBlank = true;
    }
    // Paints every screen buffer black and clears the text coverage.
    void PaintBlack() {
        for (Surface* s : {&display, &composition, &background, &snapshot, &textLayer, &window})
            std::fill(s->pixels.begin(), s->pixels.end(), 0);
        std::fill(textCoverage.begin(), textCoverage.end(), 0);
        textBlank = true;
    }

    // Widens UpdateRect to hold the rectangle, then cuts it to the screen.
    void AddUpdateRect(int left, int top, int right, int bottom) {
        Rect& u = updateRect;
        if (u.Empty()) {
            u = Rect{left, top, right, bottom};
        } else {
            u = Rect{std::min(u.left, left), std::min(u.top, top), std::max(u.right, right),
                     std::max(u.bottom, bottom)};
        }
        u.left = std::max(u.left, 0);
        u.top = std::max(u.top, 0);
        u.right = std::min(u.right, width - 1);
        u.bottom = std::min(u.bottom, height - 1);
    }
    void AddWholeScreen() { AddUpdateRect(0, 0, width, height); }
};

}  // namespace tolv
