#pragma once
// The per-byte rules every pixel line follows. The scalar lines are written
// with them, and the vector lines use them for the bytes past their last
// whole block, so both give the same bytes.
#include <algorithm>
#include <cstdint>

#include "core/MulTable.h"

namespace tolv::rules {

// A picture byte over a screen byte at alpha a.
constexpr uint8_t Blend(unsigned s, unsigned d, unsigned a) {
    return static_cast<uint8_t>(Mul(s, a) + Mul(d, 255 - a));
}

// Alpha mode; m is the mask's blue byte (0 opaque, 255 clear) and A the
// picture's own alpha (below 0: none).
constexpr uint8_t Masked(unsigned s, unsigned d, unsigned m, int A) {
    if (A < 0) return static_cast<uint8_t>(Mul(s, 255 - m) + Mul(d, m));
    const unsigned a = Mul(255 - m, static_cast<unsigned>(A));
    return static_cast<uint8_t>(Mul(s, a) + Mul(d, 255 - a));
}

// Alpha mode with the colours already multiplied by the mask.
constexpr uint8_t MaskedPremultiplied(unsigned s, unsigned d, unsigned m, int A) {
    if (A < 0) return static_cast<uint8_t>(std::min(255u, s + unsigned{Mul(d, m)}));
    return static_cast<uint8_t>(
        std::min(255u, unsigned{Mul(d, m)} + unsigned{Mul(static_cast<unsigned>(A), s)}));
}

// One step of a soft rule fade at level t: `done` is set once the byte has
// reached the new picture, and it is then left alone.
constexpr void SoftRuleStep(uint8_t& out, uint8_t in, uint8_t was, uint8_t rule, uint8_t& done,
                            int t) {
    if (done) return;
    const int k = t - rule;
    if (k > 254) {
        out = in;
        done = 1;
    } else if (k > 0) {
        out = static_cast<uint8_t>(MulTable(static_cast<unsigned>(k), in) +
                                   MulTable(static_cast<unsigned>(255 - k), was));
    }
}

}  // namespace tolv::rules
