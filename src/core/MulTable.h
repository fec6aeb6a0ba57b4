#pragma once
// MulTable: M(a, b) = floor(a * b / 255) for bytes a and b. Every blend is
// written with it; Mul computes the same value without a lookup so that pixel
// loops can be vectorised.
#include <array>
#include <cstdint>

namespace tolv {

// floor(a * b / 255), exact for all a, b in 0..255.
constexpr uint8_t Mul(unsigned a, unsigned b) {
    const unsigned t = a * b;
    return static_cast<uint8_t>((t + 1 + (t >> 8)) >> 8);
}

struct MulTableData {
    std::array<uint8_t, 65536> entries{};
    constexpr MulTableData() {
        for (unsigned a = 0; a < 256; ++a) {
            for (unsigned b = 0; b < 256; ++b)
                entries[a * 256 + b] = static_cast<uint8_t>(a * b / 255);
        }
    }
    constexpr uint8_t operator()(unsigned a, unsigned b) const { return entries[a * 256 + b]; }
};

// The table itself, indexed [a][b] with a major.
inline constexpr MulTableData MulTable{};

}  // namespace tolv
