#pragma once
// Finding a picture file by name and decoding it by its extension: loose in
// the game folder first, then in the archives, then a copy an archive
// plug-in makes. BMP, JPEG, PNG and SPB are read here.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Surface.h"

namespace tolv {

class Engine;

// What the script sets about loading pictures.
struct PictureSettings {
    static constexpr size_t kMaxPlugins = 50;
    TransparencyMode defaultTransparency = TransparencyMode::LeftUp;  // transmode
    std::vector<std::string> plugins;  // spi: "plug-in|extension", lower case
    bool jpegMode = false;             // jpegmode
    bool noLoadError = false;          // noloaderror
    // The most all loaded pictures together may take (sprites, standing
    // pictures, cursors, buttons, the window): a picture past it is refused.
    uint64_t budgetBytes = uint64_t{1} << 30;
};

// The text after a name's last ".", lower-cased ("" without one).
std::string PictureExtension(std::string_view name);

enum class PictureLoad {
    Loaded,
    Undecodable,   // found, but not a picture the engine reads
    Missing,       // nowhere
    MissingInTva,  // a .jpg or .bmp name the archives do not hold
    NoPlugin,      // archived, but no picture plug-in for its extension
};

// Loads the picture named `sjisName` into `out`. A BMP stored uncompressed
// in an archive is the script error of archive pictures. A PNG with
// transparency comes laid out for alpha mode over `cells` cells, and
// `alphaLayout` (when given) says so.
PictureLoad LoadPictureFile(Engine& e, std::string_view sjisName, Surface& out, int cells = 1,
                            bool* alphaLayout = nullptr);

}  // namespace tolv
