#pragma once
// JPEG and PNG pictures from memory into a Surface: 24-bit blue-green-red
// rows bottom-up (a palette PNG stays 8-bit with its palette).
#include <string_view>

namespace tolv {

struct Surface;

// The largest side a decoded picture may have.
constexpr int kMaxPictureSide = 16384;

// False, with `out` released, for bytes that are no readable JPEG or a
// picture larger than kMaxPictureSide a side. Greyscale, CMYK and
// progressive files are read.
bool DecodeJpeg(std::string_view bytes, Surface& out);

// False, with `out` released, as for JPEG. A PNG with transparency is laid
// out for alpha mode: each of its `cells` gets its colours, then its mask
// (255 - alpha); `hasAlpha` says so.
bool DecodePng(std::string_view bytes, Surface& out, int cells, bool& hasAlpha);

}  // namespace tolv
