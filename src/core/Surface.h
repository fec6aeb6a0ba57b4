#pragma once
// A picture in memory with the attributes that say how it is drawn. Pixels are
// 24-bit blue-green-red, or 8-bit indices into a palette of 4-byte entries;
// rows are stored bottom-up, each padded to a multiple of 4 bytes.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/ZeroedAllocator.h"

namespace tolv {

// A bitmap's bytes: zero from the system when new (see ZeroedAllocator).
using PixelBytes = std::vector<uint8_t, ZeroedAllocator<uint8_t>>;

// The most pixels a picture may have: far beyond any game's pictures, and a
// bound on what a small file that declares a huge picture can cost.
constexpr int64_t kMaxPictureArea = int64_t{64} << 20;
inline bool PictureAreaAllowed(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width * height <= kMaxPictureArea;
}

enum class TransparencyMode { LeftUp = 0, Alpha = 1, ColourKey = 2, Copy = 3, RightUp = 4 };

// Why a BMP could not be read.
enum class BmpError { None, Missing, NotBmp, BadHeader, Compressed, Truncated };

struct Surface {
    std::string name;             // the image tag it was loaded from; empty for none
    uint32_t animationClock = 0;  // time of the last cell change
    int animationStep = 1;        // +1 or -1
    int keyRed = 0, keyGreen = 0, keyBlue = 0;
    int keyIndex = 0;            // the transparent palette index in colour-key mode
    bool premultiplied = false;  // colours already multiplied by coverage
    TransparencyMode mode = TransparencyMode::Copy;
    int alpha = -1;  // -1 = none, else 0-255
    int currentCell = 0;
    int cellCount = 1;
    int cellWait = 0;  // ms, or -1 = use cellWaits
    std::vector<int> cellWaits;
    int animationMode = 0;

    // The bitmap.
    int width = 0;
    int height = 0;
    int bitsPerPixel = 24;
    int compression = 0;
    int colorsUsed = 0;
    int stride = 0;                // bytes per row
    std::vector<uint8_t> palette;  // 4 bytes an entry (blue, green, red, reserved)
    PixelBytes pixels;

    static int StrideFor(int width, int bitsPerPixel) {
        return ((width * bitsPerPixel + 31) / 32) * 4;
    }
    // Entries the palette has for a depth: 1 -> 2, 4 -> 16, 8 -> 256, others 0.
    static int PaletteCountFor(int bitsPerPixel);
    int PaletteCount() const { return PaletteCountFor(bitsPerPixel); }

    bool Empty() const { return pixels.empty(); }
    int CellWidth() const { return width / cellCount; }
    // The drawn width of a cell: half of it in alpha mode, whose right half is the mask.
    int VisibleWidth() const {
        return mode == TransparencyMode::Alpha ? CellWidth() / 2 : CellWidth();
    }

    // Start of picture line y (0 = top).
    uint8_t* Row(int y) { return pixels.data() + static_cast<size_t>(height - 1 - y) * stride; }
    const uint8_t* Row(int y) const {
        return pixels.data() + static_cast<size_t>(height - 1 - y) * stride;
    }

    // Releases what it holds and makes a blank picture (pixels all 0).
    void Create(int w, int h, int bpp = 24);
    // Reads a BMP file or BMP bytes; on failure the Surface is left released.
    BmpError LoadBmp(const std::filesystem::path& path);
    BmpError LoadBmpBytes(std::string_view bytes);
    // Release, then every drawing attribute back to its default.
    void Reset();
    // Frees the bitmap, empties the name, clears premultiplied.
    void Release();
    // Fills a rectangle (clipped to the picture) of a 24-bit picture; empties the name.
    void Fill(int x, int y, int w, int h, uint32_t rgb);
    void Fill(uint32_t rgb) { Fill(0, 0, width, height, rgb); }
    // Copies a w x h block of `source` at (sx, sy) to (x, y), clipped to both.
    void Blit(int x, int y, int w, int h, const Surface& source, int sx, int sy);
    // Writes an uncompressed BMP file; false when it cannot be written.
    bool WriteBmp(const std::filesystem::path& path) const;
    // The uncompressed BMP file's bytes.
    std::string BmpBytes() const;
};

}  // namespace tolv
