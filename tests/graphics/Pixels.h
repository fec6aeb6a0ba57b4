#pragma once
// A pixel of a picture as red, green and blue, for tests that look at
// pixels, and pictures written pixel by pixel into a test game.
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "TestGame.h"
#include "core/Surface.h"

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

// A 24-bit BMP file in the game whose pixel(x, y) gives each colour.
inline void WritePicture(TestGame& game, const std::string& name, int w, int h,
                         const std::function<Rgb(int, int)>& pixel) {
    Surface s;
    s.Create(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Rgb c = pixel(x, y);
            uint8_t* p = s.Row(y) + x * 3;
            p[0] = static_cast<uint8_t>(c.b);
            p[1] = static_cast<uint8_t>(c.g);
            p[2] = static_cast<uint8_t>(c.r);
        }
    }
    s.WriteBmp(game.Folder() / name);
}

}  // namespace tolv::test
