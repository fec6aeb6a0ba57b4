#pragma once
// A pixel of a picture as red, green and blue, for tests that look at pixels.
#include <cstdint>
#include <ostream>

#include "graphics/Surface.h"

namespace tolv::test {

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}
inline Rgb At(const Surface& s, int x, int y) {
    const uint8_t* p = s.Row(y) + x * 3;
    return Rgb{p[2], p[1], p[0]};
}
inline uint32_t Hex(Rgb c) {
    return static_cast<uint32_t>(c.r << 16 | c.g << 8 | c.b);
}

}  // namespace tolv::test
