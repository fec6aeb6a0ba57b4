#pragma once
// GIF pictures (convgif): the first frame only, on a black canvas of the
// picture's size; its transparent pixels stay black.
#include <string_view>

namespace tolv {

struct Surface;

// False, with `out` released, for bytes that are not a GIF giflib reads, or
// a picture past the size limits.
bool DecodeGif(std::string_view bytes, Surface& out);

}  // namespace tolv
