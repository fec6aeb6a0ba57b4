#pragma once
// What the authoring and drawing commands do to pictures, apart from the
// files they read and write: gradations, alpha pictures made from renderings
// over black and over white, tiles, chains, stretches and statistics.
#include <cstdint>
#include <optional>
#include <string>

#include "core/Rect.h"
#include "core/Surface.h"

namespace tolv {

// sp_rgb_gradation: the key-coloured pixels of the first cell's visible part
// become a vertical gradient from `from` on the first line that holds the key
// to `to` on the last (one such line takes `from`); in an alpha picture each
// one's mask pixel gets `opacity`. Colours are 0xRRGGBB. False when no pixel
// holds the key (or the picture is not a 24-bit one).
bool Gradation(Surface& s, uint32_t from, uint32_t to, uint32_t key, int opacity);

// bw2a: the mask from a rendering over black and one over white of the same
// size (each pixel the difference of their sums / 3, written into `white`),
// then the alpha picture: colour left, mask right. `trim` cuts away the
// columns at both sides and the lines at the top whose mask is all 255.
// Nothing when the two differ in size.
std::optional<Surface> BlackWhiteToAlpha(const Surface& black, Surface& white, bool trim);

// The w x h area of `s` at (x, y) as a picture of its own (what lies outside
// `s` black).
Surface CutArea(const Surface& s, int x, int y, int w, int h);

// chainbmp: `left` and `right` side by side, top-aligned, as high as `right`.
Surface ChainSideBySide(const Surface& left, const Surface& right);

// grptest's statistic: how often each difference of the same byte of
// horizontally neighbouring pixels occurs, as "%d = %d" lines after the
// header (Shift-JIS).
std::string DifferenceStatistics(const Surface& s, const std::string& sjisHeader);

// The rectangle `from` of `source` stretched onto `to` of `target`, nearest
// pixel; what falls outside either picture is left out.
void StretchNearest(const Surface& source, const Rect& from, Surface& target, const Rect& to);

// panoramatest's warp: each column's lines e ... H - e - 1 (e growing towards
// the sides) stretched back over the whole column, interpolated linearly.
void PanoramaWarp(Surface& s);

}  // namespace tolv
