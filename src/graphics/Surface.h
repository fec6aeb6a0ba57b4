#pragma once
// A picture in memory: 24-bit blue-green-red pixels (or 8-bit with a palette),
// rows stored bottom-up, each row padded to a multiple of 4 bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tolv {

struct Surface {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 24;
    int stride = 0;  // bytes per row
    std::vector<uint8_t> pixels;

    static int StrideFor(int width, int bitsPerPixel) {
        return ((width * bitsPerPixel + 31) / 32) * 4;
    }

    // Makes a blank picture of the given size (all bytes 0, i.e. black).
    void Create(int w, int h, int bpp = 24);
    bool Empty() const { return pixels.empty(); }

    // Start of picture line y (0 = top).
    uint8_t* Row(int y) { return pixels.data() + static_cast<size_t>(height - 1 - y) * stride; }
    const uint8_t* Row(int y) const {
        return pixels.data() + static_cast<size_t>(height - 1 - y) * stride;
    }

    // Fills a 24-bit picture with one colour given as 0xRRGGBB.
    void Fill(uint32_t rgb);
};

}  // namespace tolv
