#pragma once
// GIF pictures (convgif): the first frame only, on a black canvas of the
// picture's size; its transparent pixels stay black.
#include <string_view>

namespace tolv {

struct Surface;

// Only the top-left `keepWidth` x `keepHeight` of the picture is kept (what
// the caller can show), so that a small file declaring a huge picture
// costs no more than that. False, with `out` released, for bytes that are
// not a GIF giflib reads, or a picture past the size limits.
bool DecodeGif(std::string_view bytes, Surface& out, int keepWidth, int keepHeight);

}  // namespace tolv
