/*
 * Tries the game folder first and lets a file found there decide the result, even when it fails to
 * decode; the archives are searched only when no such file exists.
 */
#include "graphics/PictureFiles.h"

#include <string>

#include "files/Archive.h"
#include "files/GameFiles.h"
#include "graphics/Surface.h"
#include "host/Engine.h"

namespace tolv {

bool LoadPictureFile(Engine& e, std::string_view sjisName, Surface& out) {
    const std::string name(sjisName);
    if (auto path = FindGameFile(e.gameFolder, name)) {
        return out.LoadBmp(*path) == BmpError::None;
    }
    if (!e.archives.on) return false;
    auto found = FindEntry(e, name);
    return found && LoadArchivePicture(e, *found, out);
}

}  // namespace tolv
