/*
 * Makes, reads, writes and draws on bitmaps held in memory. Create and LoadBmpBytes set size,
 * depth, stride, palette and pixels together, and the drawing and writing methods rely on these
 * agreeing. LoadBmp passes a file's bytes to LoadBmpBytes, and WriteBmp writes what BmpBytes
 * builds. Rows lie bottom-up in memory as in the file, so pixels are copied in one piece both
 * ways, while Fill and Blit find lines counted from the top through Row.
 */
#include "core/Surface.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "core/WholeFiles.h"

namespace tolv {
namespace {

// Pictures larger than this are refused as lying headers.
constexpr int kMaxSide = 32768;

// Reads little-endian whatever the machine's own order. The top byte is made unsigned before its
// shift, since 0x80 or more shifted by 24 would not fit an int.
uint32_t U32(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
void Put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>(v >> (8 * i)));
}
void Put16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v));
    out.push_back(static_cast<char>(v >> 8));
}

}  // namespace

int Surface::PaletteCountFor(int bpp) {
    switch (bpp) {
        case 1:
            return 2;
        case 4:
            return 16;
        case 8:
            return 256;
        default:
            return 0;
    }
}

void Surface::Create(int w, int h, int bpp) {
    // A bitmap of about the same size is reused rather than given back and
    // allocated again: the screen buffers are made afresh at every start.
    const size_t size = static_cast<size_t>(StrideFor(w, bpp)) * static_cast<size_t>(h);
    // Memory reused is cleared; new memory is zero already and stays
    // untouched until drawn on.
    if (pixels.capacity() >= size && pixels.capacity() / 2 <= size) {
        // A capacity of 1,000,000 bytes serves sizes from 500,000 to 1,000,000. A smaller picture
        // would hold on to more than twice what it needs and gets its own memory.
        pixels.assign(size, 0);
    } else {
        PixelBytes fresh(size);
        // The old memory leaves with fresh at the end of this block.
        pixels.swap(fresh);
    }
    name.clear();
    premultiplied = false;
    width = w;
    height = h;
    bitsPerPixel = bpp;
    compression = 0;
    colorsUsed = 0;
    stride = StrideFor(w, bpp);
    // Empty at 16, 24 and 32 bits, where the count is 0.
    palette.assign(static_cast<size_t>(PaletteCountFor(bpp)) * 4, 0);
}

BmpError Surface::LoadBmp(const std::filesystem::path& path) {
    Release();
    auto bytes = ReadWholeFile(path);
    // ReadWholeFile gives no reason, so Missing stands for every failed read, not only for a file
    // that is absent.
    if (!bytes) return BmpError::Missing;
    return LoadBmpBytes(*bytes);
}

// The file header and the info header are trusted only as far as the bytes go:
// sizes, palette counts and pixel data that do not fit the file are refused.
BmpError Surface::LoadBmpBytes(std::string_view bytes) {
    Release();
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
    const size_t size = bytes.size();
    // 14 bytes of file header and 40 of info header. This check keeps all the fixed offsets read
    // below inside the bytes.
    if (size < 14 + 40 || b[0] != 'B' || b[1] != 'M') return BmpError::NotBmp;
    const uint32_t headerSize = U32(b + 14);
    const int32_t w = static_cast<int32_t>(U32(b + 18));
    const int32_t h = static_cast<int32_t>(U32(b + 22));
    const int bpp = U16(b + 28);
    const uint32_t comp = U32(b + 30);
    const uint32_t used = U32(b + 46);
    // A longer info header is accepted and its extra bytes are skipped. size - 14 cannot wrap, as
    // size is at least 54 here.
    if (headerSize < 40 || headerSize > size - 14) return BmpError::BadHeader;
    // A negative height, which in a BMP means rows stored top-down, is refused here too.
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || !PictureAreaAllowed(w, h))
        return BmpError::BadHeader;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) {
        return BmpError::BadHeader;
    }
    if (comp != 0) return BmpError::Compressed;
    const int count = PaletteCountFor(bpp);
    if (used > static_cast<uint32_t>(count) && count != 0) return BmpError::BadHeader;
    // A count of 0 means a full palette: 256 entries, or 1024 bytes, at 8 bits. Depths without a
    // palette read no entries, whatever the header says.
    const size_t entries = count == 0 ? 0 : (used != 0 ? used : static_cast<size_t>(count));
    size_t at = 14 + headerSize;
    // The checks subtract from what is left instead of adding to the offset. Each one proves that
    // the next subtraction cannot go below zero.
    if (entries * 4 > size - at) return BmpError::Truncated;
    const int rowBytes = StrideFor(w, bpp);
    const size_t image = static_cast<size_t>(rowBytes) * static_cast<size_t>(h);
    if (image > size - at - entries * 4) return BmpError::Truncated;

    // Nothing is stored before the last check has passed, so every failure leaves the Surface
    // released.
    width = w;
    height = h;
    bitsPerPixel = bpp;
    compression = 0;
    colorsUsed = static_cast<int>(used);
    stride = rowBytes;
    // The palette always gets its full length, so that each index a pixel can hold has an entry.
    // An 8-bit file with 16 colours leaves the other 240 at 0.
    palette.assign(static_cast<size_t>(count) * 4, 0);
    if (entries > 0) std::memcpy(palette.data(), b + at, entries * 4);
    at += entries * 4;
    // The pixels follow the palette; the file header's pixel offset is not used.
    pixels.assign(b + at, b + at + image);
    return BmpError::None;
}

void Surface::Release() {
    pixels.clear();
    // clear alone would keep the memory allocated.
    pixels.shrink_to_fit();
    palette.clear();
    // With no width or height, Fill and Blit clip to nothing and never reach the freed pixels.
    width = height = stride = 0;
    name.clear();
    premultiplied = false;
}

void Surface::Reset() {
    Release();
    animationStep = 1;
    mode = TransparencyMode::Copy;
    alpha = -1;
    currentCell = 0;
    cellCount = 1;
    cellWait = 0;
    cellWaits.clear();
    animationMode = 0;
}

void Surface::Fill(int x, int y, int w, int h, uint32_t rgb) {
    name.clear();
    if (bitsPerPixel != 24) return;
    // x = -5 with w = 20 fills columns 0 to 14: the right edge is worked out from the x that was
    // passed, not from the clipped one.
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + w, width), y1 = std::min(y + h, height);
    const uint8_t blue = rgb & 0xFF, green = (rgb >> 8) & 0xFF, red = (rgb >> 16) & 0xFF;
    for (int line = y0; line < y1; ++line) {
        uint8_t* p = Row(line) + x0 * 3;
        for (int col = x0; col < x1; ++col, p += 3) {
            p[0] = blue;
            p[1] = green;
            p[2] = red;
        }
    }
}

void Surface::Blit(int x, int y, int w, int h, const Surface& source, int sx, int sy) {
    if (bitsPerPixel != 24 || source.bitsPerPixel != 24) return;
    // Clip against both pictures, moving the source corner with the target's.
    if (x < 0) {
        // x is negative, so adding it shortens w and subtracting it moves sx right: x = -10, w =
        // 50, sx = 0 become 0, 40 and 10.
        w += x;
        sx -= x;
        x = 0;
    }
    if (y < 0) {
        h += y;
        sy -= y;
        y = 0;
    }
    if (sx < 0) {
        // The same for a source corner outside its picture. x only grows here, so it stays at 0 or
        // above after the first clip.
        w += sx;
        x -= sx;
        sx = 0;
    }
    if (sy < 0) {
        h += sy;
        y -= sy;
        sy = 0;
    }
    // No start is negative by now, so only the right and bottom edges are left to limit.
    w = std::min({w, width - x, source.width - sx});
    h = std::min({h, height - y, source.height - sy});
    if (w <= 0 || h <= 0) return;
    for (int line = 0; line < h; ++line) {
        std::memcpy(Row(y + line) + x * 3, source.Row(sy + line) + sx * 3,
                    static_cast<size_t>(w) * 3);
    }
}

bool Surface::WriteBmp(const std::filesystem::path& path) const {
    if (Empty()) return false;
    const std::string out = BmpBytes();
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(out.data(), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(f);
}

std::string Surface::BmpBytes() const {
    const bool paletted = bitsPerPixel <= 8;
    const size_t entries = paletted ? (colorsUsed != 0 ? static_cast<size_t>(colorsUsed)
                                                       : static_cast<size_t>(PaletteCount()))
                                    : 0;
    // 14 + 40 bytes of headers, then the palette: 54 + 1024 = 1078 for a full one at 8 bits.
    const uint32_t offset = static_cast<uint32_t>(54 + entries * 4);
    const uint32_t image = static_cast<uint32_t>(stride) * static_cast<uint32_t>(height);
    std::string out;
    out.reserve(offset + image);
    out += "BM";
    Put32(out, offset + image);
    Put32(out, 0);  // two reserved 16-bit zeros
    Put32(out, offset);
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(width));
    Put32(out, static_cast<uint32_t>(height));
    Put16(out, 1);
    Put16(out, static_cast<uint16_t>(bitsPerPixel));
    Put32(out, 0);  // compression
    Put32(out, 0);  // image size field
    Put32(out, 0);  // horizontal resolution
    Put32(out, 0);  // vertical resolution
    // Written as it was read, 0 for a full palette included, so LoadBmpBytes finds the same number
    // of entries again.
    Put32(out, paletted ? static_cast<uint32_t>(colorsUsed) : 0);
    Put32(out, 0);  // colours important
    // Entries the palette lacks are written as 0, so that the pixels start at the offset given in
    // the header.
    for (size_t i = 0; i < entries * 4; ++i)
        out.push_back(i < palette.size() ? static_cast<char>(palette[i]) : '\0');
    out.append(reinterpret_cast<const char*>(pixels.data()), pixels.size());
    return out;
}

}  // namespace tolv
