#pragma once
// What a picture plug-in's GetPicture hands back — a BMP info header with
// its palette, and the pixels — made into a Surface.
#include <string_view>

namespace tolv {

struct Surface;

// False, with `out` released, when the header cannot be true of the pixels
// given (a size, depth or palette the bytes do not hold).
bool SurfaceFromPluginPicture(std::string_view infoAndPalette, std::string_view pixels,
                              Surface& out);

}  // namespace tolv
