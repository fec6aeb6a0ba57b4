// The reference lines: one byte or one pixel at a time.
#include <cstring>

#include "graphics/PixelLines.h"
#include "graphics/PixelRules.h"

namespace tolv {
namespace {

// `d` is read as well as written. `a` must lie in 0 to 255, since the rule takes 255 - a in
// unsigned arithmetic. The `rules::` prefix is needed because this function hides the rule of the
// same name.
void Blend(uint8_t* d, const uint8_t* s, int n, unsigned a) {
    for (int i = 0; i < n; ++i)
        d[i] = rules::Blend(s[i], d[i], a);
}

void Mask(uint8_t* d, const uint8_t* s, const uint8_t* mask, int w, int alpha, bool premultiplied) {
    for (int x = 0; x < w; ++x) {
        // One mask byte serves the whole pixel: x = 2 reads byte 6.
        const unsigned m = mask[x * 3];
        for (int c = 0; c < 3; ++c) {
            const int i = x * 3 + c;
            d[i] = premultiplied ? rules::MaskedPremultiplied(s[i], d[i], m, alpha)
                                 : rules::Masked(s[i], d[i], m, alpha);
        }
    }
}

void Key(uint8_t* d, const uint8_t* s, int w, const uint8_t key[3], int alpha) {
    for (int x = 0; x < w; ++x, d += 3, s += 3) {
        if (s[0] == key[0] && s[1] == key[1] && s[2] == key[2]) continue;
        // The sign is tested before the cast, which would turn -1 into a huge alpha.
        for (int c = 0; c < 3; ++c)
            d[c] = alpha < 0 ? s[c] : rules::Blend(s[c], d[c], static_cast<unsigned>(alpha));
    }
}

void CrossFade(uint8_t* d, const uint8_t* fresh, const uint8_t* old, int n, unsigned a,
               bool first) {
    // With n = 6 this writes bytes 0, 2, 4 or bytes 1, 3, 5; the others keep what they held.
    for (int i = first ? 0 : 1; i < n; i += 2)
        d[i] = rules::Blend(fresh[i], old[i], a);
}

void SoftRule(uint8_t* out, const uint8_t* in, const uint8_t* was, const uint8_t* rule,
              uint8_t* done, int w, int t) {
    // `i - i % 3` steps back to the pixel's blue byte: bytes 3, 4 and 5 use rule[3].
    for (int i = 0; i < w * 3; ++i)
        rules::SoftRuleStep(out[i], in[i], was[i], rule[i - i % 3], done[i], t);
}

}  // namespace

const PixelLineRules& ScalarPixelLines() {
    // The initialisers are positional, so they must follow the field order of PixelLineRules.
    static const PixelLineRules lines{"scalar", Blend, Mask, Key, CrossFade, SoftRule};
    return lines;
}

}  // namespace tolv
