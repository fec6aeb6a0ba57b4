/*
 * Sizes and blanks a picture's pixel store, and paints 24-bit pictures in one colour.
 */
#include "graphics/Surface.h"

namespace tolv {

void Surface::Create(int w, int h, int bpp) {
    width = w;
    height = h;
    bitsPerPixel = bpp;
    stride = StrideFor(w, bpp);
    pixels.assign(static_cast<size_t>(stride) * h, 0);
}

// Steps three bytes a pixel and leaves each row's padding bytes as they were.
void Surface::Fill(uint32_t rgb) {
    const uint8_t b = rgb & 0xFF, g = (rgb >> 8) & 0xFF, r = (rgb >> 16) & 0xFF;
    for (int y = 0; y < height; ++y) {
        uint8_t* p = Row(y);
        for (int x = 0; x < width; ++x, p += 3) {
            p[0] = b;
            p[1] = g;
            p[2] = r;
        }
    }
}

}  // namespace tolv
