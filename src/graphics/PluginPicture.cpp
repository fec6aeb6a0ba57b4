/*
 * Wraps a loose info header, palette and pixel block in a BMP file built in memory, so that the
 * ordinary BMP loader does the decoding. The sizes the header claims are checked against the bytes
 * supplied before anything is copied. Two little-endian helpers read the header's fields and write
 * the new file header.
 */
#include "graphics/PluginPicture.h"

#include <cstdlib>

#include <cstdint>
#include <string>

#include "core/Surface.h"
#include "graphics/ImageDecoders.h"

namespace tolv {
namespace {

// Does no bounds check: the caller must make sure four bytes exist from `at`.
uint32_t Le32(std::string_view b, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<uint8_t>(b[at + static_cast<size_t>(i)]);
    return v;
}

void Put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
}

}  // namespace

bool SurfaceFromPluginPicture(std::string_view info, std::string_view pixels, Surface& out) {
    out.Release();
    if (info.size() < 40 || Le32(info, 0) < 40) return false;
    const auto width = static_cast<int32_t>(Le32(info, 4));
    const auto height = static_cast<int32_t>(Le32(info, 8));
    const int bits = static_cast<uint8_t>(info[14]) | static_cast<uint8_t>(info[15]) << 8;
    const uint32_t used = Le32(info, 32);
    if (width < 1 || height == 0 || width > kMaxPictureSide || height > kMaxPictureSide ||
        height < -kMaxPictureSide || !PictureAreaAllowed(width, std::abs(int64_t{height}))) {
        return false;
    }
    // The palette: colours-used entries, or the depth's default count.
    const int defaultCount = Surface::PaletteCountFor(bits);
    const uint64_t entries = defaultCount == 0 ? 0 : used != 0 ? used : defaultCount;
    const uint64_t headerSize = Le32(info, 0);
    // The sums are 64-bit, so a header size near 4 GiB cannot wrap round and pass.
    if (entries > 256 || info.size() < headerSize + entries * 4) return false;
    // Rows are padded to 4 bytes: 5 pixels at 24 bits are 120 bits, giving 16 bytes.
    const uint64_t stride = (uint64_t{static_cast<uint32_t>(width)} * bits + 31) / 32 * 4;
    // A negative height means rows stored top-down; only its magnitude counts here.
    const uint64_t image = stride * static_cast<uint64_t>(height < 0 ? -int64_t{height} : height);
    if (pixels.size() < image) return false;
    // A BMP file in memory: the file header, the info header and palette, the pixels.
    std::string bmp = "BM";
    const uint64_t offset = 14 + headerSize + entries * 4;
    Put32(bmp, static_cast<uint32_t>(offset + image));
    Put32(bmp, 0);
    Put32(bmp, static_cast<uint32_t>(offset));
    bmp.append(info.substr(0, static_cast<size_t>(headerSize + entries * 4)));
    bmp.append(pixels.substr(0, static_cast<size_t>(image)));
    return out.LoadBmpBytes(bmp) == BmpError::None;
}

}  // namespace tolv
