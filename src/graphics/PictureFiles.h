#pragma once
// Finding a picture file by name: loose in the game folder first, then in
// the archives. Tags, JPEG and picture plug-ins build on this.
#include <string_view>

namespace tolv {

class Engine;
struct Surface;

// Loads the BMP named `sjisName` into `out`; false when it is nowhere or
// cannot be read. A BMP stored uncompressed in an archive is the script
// error of archive pictures.
bool LoadPictureFile(Engine& e, std::string_view sjisName, Surface& out);

}  // namespace tolv
