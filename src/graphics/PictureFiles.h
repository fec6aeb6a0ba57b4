#pragma once
// Finding a picture file by name and decoding it by its extension: loose in
// the game folder first, then in the archives, then a copy an archive
// plug-in makes. BMP, JPEG, PNG and SPB are read here.
#include <string_view>

namespace tolv {

class Engine;
struct Surface;

// Loads the picture named `sjisName` into `out`; false when it is nowhere or
// cannot be decoded. A BMP stored uncompressed in an archive is the script
// error of archive pictures. A PNG with transparency comes laid out for
// alpha mode over `cells` cells, and `alphaLayout` (when given) says so.
bool LoadPictureFile(Engine& e, std::string_view sjisName, Surface& out, int cells = 1,
                     bool* alphaLayout = nullptr);

}  // namespace tolv
