#pragma once
// The pixel lines: the inner loops of drawing, composing and the effects, on
// one row of 24-bit pixels (blue, green, red). Each rule exists as plain
// scalar code, the reference, and as vector code for SSE2 (every x86-64) and
// AVX2 (chosen at run time); all give the same bytes.
#include <cstdint>

namespace tolv {

struct PixelLineRules {
    const char* name;
    // d = s over d at alpha a, for n bytes.
    void (*blend)(uint8_t* d, const uint8_t* s, int n, unsigned a);
    // Alpha mode over w pixels: `mask` is the mask's row (its blue bytes
    // count), alpha the picture's own alpha (below 0: none).
    void (*mask)(uint8_t* d, const uint8_t* s, const uint8_t* mask, int w, int alpha,
                 bool premultiplied);
    // Key modes over w pixels: a pixel equal to `key` in all three bytes is
    // skipped; the others are copied (alpha below 0) or blended.
    void (*key)(uint8_t* d, const uint8_t* s, int w, const uint8_t key[3], int alpha);
    // Cross-fade of n bytes: every second byte, starting with the first when
    // `first` is true, becomes the new byte over the old one at alpha a.
    void (*crossFade)(uint8_t* d, const uint8_t* fresh, const uint8_t* old, int n, unsigned a,
                      bool first);
    // Soft rule fade at level t over w pixels; `rule` is the tiled rule
    // picture's row (its blue bytes count), `done` one byte per byte of out.
    void (*softRule)(uint8_t* out, const uint8_t* in, const uint8_t* was, const uint8_t* rule,
                     uint8_t* done, int w, int t);
};

const PixelLineRules& ScalarPixelLines();
// The vector lines this machine can run, best first (the scalar lines last).
int PixelLineChoices(const PixelLineRules* out[3]);
// The lines drawing uses: the best this machine runs, chosen once.
const PixelLineRules& PixelLines();

}  // namespace tolv
